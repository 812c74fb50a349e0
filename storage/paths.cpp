/*
 * Implements the string-only path helpers on kPathSeparator, and CanReadRegularFile as a test open
 * through ReadOnlyFile, which closes the file when it leaves scope.
 */
#include "storage/paths.h"

#include "storage/platform_files.h"

namespace praxora {

std::string RemoveLastComponent(const std::string& path) {
    const auto separator = path.find_last_of(kPathSeparator);
    if (separator == std::string::npos) {
        return {};
    }
    // A separator at index 0 on its own is a bare root with no component to remove, so it gives
    // empty.
    if (separator == 0) {
        // The parent of "/praxora" is the root itself.
        return path.size() > 1 ? std::string(1, kPathSeparator) : std::string{};
    }
    return path.substr(0, separator);
}

std::string FileNameOf(const std::string& path) {
    const auto separator = path.find_last_of(kPathSeparator);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
    if (folder.empty()) {
        return relative;
    }
    // A folder that already ends in a separator, such as the root, gets none added: "/" and "x"
    // give "/x".
    if (folder.back() == kPathSeparator) {
        return folder + relative;
    }
    return folder + kPathSeparator + relative;
}

bool CanReadRegularFile(const std::string& path) {
    platform::ReadOnlyFile file;
    return file.Open(path) == FileCause::None;
}

}  // namespace praxora
