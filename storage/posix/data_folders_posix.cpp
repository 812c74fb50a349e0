// POSIX side of the data folders: the XDG base, the account's home, and mkdir.
#include "storage/paths.h"
#include "storage/platform_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace praxora::platform {

namespace {

// Only absolute values count: a relative XDG_DATA_HOME or HOME would make the data
// folder depend on the current directory.
const char* AbsoluteEnvironmentValue(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): UI thread only
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

// The home folder in the user's account entry, for a program started without HOME (from
// a service, or with a cleared environment); empty when the account has no entry.
std::string AccountHome() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
            return {};
        }
        return found->pw_dir;
    }
}

}  // namespace

std::string PerUserDataBase() {
    if (const char* data_home = AbsoluteEnvironmentValue("XDG_DATA_HOME")) {
        return data_home;
    }
    if (const char* home = AbsoluteEnvironmentValue("HOME")) {
        return JoinPath(JoinPath(home, ".local"), "share");
    }
    const std::string home = AccountHome();
    return home.empty() ? home : JoinPath(JoinPath(home, ".local"), "share");
}

void CreateFolderTree(const std::string& path) {
    if (path.empty()) {
        return;
    }
    // The common case is a folder that exists already: one call, EEXIST, done.
    if (mkdir(path.c_str(), 0700) == 0 || errno != ENOENT) {
        return;
    }
    const std::string parent = RemoveLastComponent(path);
    if (parent.empty() || parent == path) {
        return;
    }
    CreateFolderTree(parent);
    mkdir(path.c_str(), 0700);
}

}  // namespace praxora::platform
