#include "storage/paths.h"

#include "storage/platform_files.h"

namespace praxora {

namespace {

// The system's separator; '/' is one everywhere.
bool IsSeparator(char c) {
    return c == kPathSeparator || c == '/';
}

// Where the last component starts: after the last separator past the root.
std::size_t LastComponentStart(const std::string& path, std::size_t root) {
    std::size_t start = path.size();
    while (start > root && !IsSeparator(path[start - 1])) {
        --start;
    }
    return start;
}

}  // namespace

std::string RemoveLastComponent(const std::string& path) {
    const std::size_t root = RootLength(path);
    if (path.size() <= root) {
        return {};  // a root, or nothing
    }
    const std::size_t start = LastComponentStart(path, root);
    if (start == root) {
        // A name in the root: the root, when it names a folder ("/", "C:\\", a share).
        return root > 0 && IsSeparator(path[root - 1]) ? path.substr(0, root) : std::string{};
    }
    // The separators before the last component go, never into the root.
    std::size_t end = start - 1;
    while (end > root && IsSeparator(path[end - 1])) {
        --end;
    }
    return path.substr(0, end);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t root = RootLength(path);
    if (path.size() <= root) {
        return {};
    }
    return path.substr(LastComponentStart(path, root));
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
    if (folder.empty()) {
        return relative;
    }
    if (IsSeparator(folder.back())) {
        return folder + relative;
    }
    return folder + kPathSeparator + relative;
}

std::string WithoutTrailingSeparators(std::string path) {
    const std::size_t root = RootLength(path);
    while (path.size() > root && path.size() > 1 && IsSeparator(path.back())) {
        path.pop_back();
    }
    return path;
}

bool CanReadRegularFile(const std::string& path) {
    platform::ReadOnlyFile file;
    return file.Open(path) == FileCause::None;
}

}  // namespace praxora
