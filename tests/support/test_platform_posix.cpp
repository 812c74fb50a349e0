/*
 * Provides the test-platform helpers through POSIX calls: mkdtemp makes unique temporary folders,
 * setenv and unsetenv change the environment, and stat checks a path's owner and mode bits.
 */
#include "tests/support/test_platform.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace praxora::testing {

const char* const kExampleProgramPath = "/opt/praxora/praxora";
const char* const kExampleRecordPath = "/data/visit-0412.tolv";
const char* const kExamplePageFolderUrl = "file:///opt/praxora/html/";

std::string MakeTempFolder(const std::string& prefix) {
    // mkdtemp replaces the trailing six X's in place, so the pattern must be a writable buffer;
    // afterwards it holds the created folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder from %s\n", pattern.c_str());
        std::abort();
    }
    return pattern;
}

std::optional<std::string> GetEnvironment(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): tests' main thread
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void SetEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value) {
        // The overwrite flag 1 replaces a value that is already set.
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

// Nobody, root included, can make a folder in /proc.
std::vector<std::pair<const char*, std::string>> NoScratchFolderEnvironment(
    const std::string& /*plainFile*/) {
    return {{"XDG_RUNTIME_DIR", "/proc"}, {"TMPDIR", "/proc"}};
}

bool IsPrivateToUser(const std::string& path) {
    struct stat info {};
    // A failed stat counts as not private; otherwise no group or other permission bit may be set
    // and the owner must be the effective user, so mode 0700 passes while 0750 fails.
    return stat(path.c_str(), &info) == 0 && (info.st_mode & 077) == 0 && info.st_uid == geteuid();
}

}  // namespace praxora::testing
