#include "host/platform_texts.h"

namespace praxora::texts {

const char* const kLineBreak = "\r\n";

const char* const kEngineUnavailable =
    "Windows could not initialize the browser component required by Praxora.";

// The messages there have always named the installed program file.
std::string ProgramFileName(const std::string& /*executablePath*/) {
    return "Praxora.exe";
}

}  // namespace praxora::texts
