// POSIX side of the path helpers.
#include "storage/paths.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <vector>

namespace praxora {

const char kPathSeparator = '/';

// Reads the /proc/self/exe link. readlink writes no terminating zero, so the string is built from
// the returned length, and a failed or empty read gives an empty string.
std::string GetExecutablePath() {
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return {};
    }
    return std::string(buffer.data(), static_cast<size_t>(length));
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// An empty or already absolute path comes back unchanged. Otherwise the path is joined to the
// current directory, which GLib allocates and the unique_ptr hands back to g_free.
std::string MakeAbsolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') {
        return path;
    }
    std::unique_ptr<char, decltype(&g_free)> cwd(g_get_current_dir(), &g_free);
    return JoinPath(cwd.get(), path);
}

// GLib returns null when the path cannot be turned into a URI, which comes out as an empty string.
std::string FileUrlFromPath(const std::string& path) {
    std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr),
                                                 &g_free);
    return uri ? std::string(uri.get()) : std::string{};
}

std::string PathFromFileUrl(const std::string& url) {
    std::unique_ptr<char, decltype(&g_free)> path(
        g_filename_from_uri(url.c_str(), nullptr, nullptr), &g_free);
    return path ? std::string(path.get()) : std::string{};
}

}  // namespace praxora
