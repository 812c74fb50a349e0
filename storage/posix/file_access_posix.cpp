#include "storage/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/paths.h"

namespace praxora {

FileCause CheckReplaceable(const std::string& path) noexcept {
    try {
        struct stat status {};
        if (stat(path.c_str(), &status) != 0) {
            return FileCause::Missing;
        }
        // As a save judges it: a file without any write bit was marked read-only by
        // someone who meant it, even for root; otherwise the kernel's rules decide.
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return FileCause::ReadOnly;
        }
        if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
            return errno == EROFS ? FileCause::ReadOnlyFileSystem : FileCause::NoPermissionForFile;
        }
        // The new content is written beside the file and takes its name.
        std::string folder = RemoveLastComponent(path);
        if (folder.empty()) {
            folder = ".";
        }
        if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            return errno == EROFS ? FileCause::ReadOnlyFileSystem
                                  : FileCause::NoPermissionForFolder;
        }
        return FileCause::None;
    } catch (...) {
        return FileCause::Other;
    }
}

}  // namespace praxora
