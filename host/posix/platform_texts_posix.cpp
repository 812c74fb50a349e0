#include "host/platform_texts.h"
#include "storage/paths.h"

namespace praxora::texts {

const char* const kLineBreak = "\n";

const char* const kEngineUnavailable =
    "The system could not initialize the web engine required by Praxora.";

// As it runs: praxora once installed, or whatever a developer renamed the build to.
std::string ProgramFileName(const std::string& executablePath) {
    return FileNameOf(executablePath);
}

}  // namespace praxora::texts
