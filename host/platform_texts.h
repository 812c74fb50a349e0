#pragma once

#include <string>

// What the host's texts say differently on each platform. Each platform's folder defines
// it: posix/platform_texts_posix.cpp here, win/platform_texts_win.cpp in the Windows build.
namespace praxora::texts {

// What ends a line in a message box.
extern const char* const kLineBreak;

// Shown at start when the web engine cannot be set up; the program then ends.
extern const char* const kEngineUnavailable;

// The program file's name as messages give it, for the executable at that path.
std::string ProgramFileName(const std::string& executablePath);

}  // namespace praxora::texts
