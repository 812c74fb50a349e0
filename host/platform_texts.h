#pragma once

// Texts that are true on one platform only. Each platform's folder defines them:
// posix/platform_texts_posix.cpp here, win/platform_texts_win.cpp in the Windows build.
namespace praxora::texts {

// What ends a line in a message box.
extern const char* const kLineBreak;

// The message shown when the page is missing. The first %s receives the full path that
// was tested; a second %s, where the text has one, the program file's name.
extern const char* const kMissingPageFormat;

// Shown at start when the web engine cannot be set up; the program then ends.
extern const char* const kEngineUnavailable;

}  // namespace praxora::texts
