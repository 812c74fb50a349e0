/*
 * Finds the form page beside the executable and words the message shown when it is not there.
 */
#include "host/page_location.h"

#include "host/host_texts.h"
#include "host/message_format.h"
#include "storage/paths.h"

namespace praxora {

std::string PagePathForExecutable(const std::string& executablePath) {
    const std::string programFolder = RemoveLastComponent(executablePath);
    // An executable path with no folder part gives an empty page path, not a path relative to the
    // working folder.
    if (programFolder.empty()) {
        return {};
    }
    std::string relative = texts::kPageRelativePath;
    // The relative path is written with '/', which becomes the platform's separator before
    // joining.
    for (char& c : relative) {
        if (c == '/') {
            c = kPathSeparator;
        }
    }
    return JoinPath(programFolder, relative);
}

std::string MissingPageMessage(const std::string& pagePath, const std::string& executablePath) {
    return FormatMessageText(texts::kMissingPageFormat,
                             {pagePath, texts::ProgramFileName(executablePath)});
}

}  // namespace praxora
