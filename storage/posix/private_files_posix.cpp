// POSIX side of the user's own folders: owner and mode checked with lstat, files opened
// with O_NOFOLLOW and their owner checked with fstat on the open descriptor.
#include "storage/platform_folders.h"
#include "storage/platform_private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace praxora::platform {

// Brings the folder to a state that only its owner can use. The tree is created first, the path is
// then checked without following links, and group or other permission bits are cleared when
// present.
PrivateFolderState PreparePrivateFolder(const std::string& path) {
    if (path.empty()) {
        return PrivateFolderState::Unusable;
    }
    CreateFolderTree(path);
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return PrivateFolderState::Unusable;
    }
    // A link, even one to this user's own folder, or a folder owned by anyone else is reported as
    // NotOwned instead of being used.
    if (S_ISLNK(info.st_mode) || (S_ISDIR(info.st_mode) && info.st_uid != geteuid())) {
        return PrivateFolderState::NotOwned;
    }
    if (!S_ISDIR(info.st_mode)) {
        return PrivateFolderState::Unusable;
    }
    // 077 picks out the group and other bits. Mode 0700 gives 0 and is Ready as it stands, while
    // 0755 gives 055 and goes on to be repaired.
    if ((info.st_mode & 077) == 0) {
        return PrivateFolderState::Ready;
    }
    // Opened without following, so the mode set is the folder's looked at above.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return PrivateFolderState::Unusable;
    }
    struct stat opened {};
    // fchmod runs only when the same inode and owner that lstat saw are found, so a different
    // folder that appeared at the path after the check is left unchanged and reported Unusable.
    const bool repaired = fstat(fd, &opened) == 0 && opened.st_ino == info.st_ino &&
                          opened.st_uid == geteuid() && fchmod(fd, 0700) == 0;
    close(fd);
    return repaired ? PrivateFolderState::Repaired : PrivateFolderState::Unusable;
}

OwnFileState CheckOwnFile(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        // Only a missing path is reported as Missing; any other lstat failure counts as Foreign.
        return errno == ENOENT ? OwnFileState::Missing : OwnFileState::Foreign;
    }
    return S_ISREG(info.st_mode) && info.st_uid == geteuid() ? OwnFileState::Own
                                                             : OwnFileState::Foreign;
}

FileCause ReadOwnFile(const std::string& path, std::size_t limit, std::string& bytes,
                      std::uint64_t& size) {
    bytes.clear();
    size = 0;
    // O_NOFOLLOW makes open fail with ELOOP on a link, and O_NONBLOCK keeps open from waiting on a
    // pipe; the fstat checks that follow then refuse anything but the user's regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) {
            return FileCause::NotRegularFile;  // a link
        }
        return errno == ENOENT ? FileCause::Missing : FileCause::Other;
    }
    struct stat info {};
    FileCause cause = FileCause::None;
    if (fstat(fd, &info) != 0) {
        cause = FileCause::Other;
    } else if (!S_ISREG(info.st_mode)) {
        cause = FileCause::NotRegularFile;
    } else if (info.st_uid != geteuid()) {
        cause = FileCause::NoPermissionForFile;
    } else if (static_cast<std::uint64_t>(info.st_size) > limit) {
        size = static_cast<std::uint64_t>(info.st_size);
        cause = FileCause::TooLarge;
    }
    if (cause == FileCause::None) {
        // The buffer is one byte longer than the stat size so that the end shows up as a zero
        // read. A 10-byte file fills 10 of 11 bytes, then read returns 0. If the file grew, the
        // buffer doubles, but never past limit + 1.
        bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                bytes.resize(filled * 2 > limit + 1 ? limit + 1 : filled * 2);
            }
            const ssize_t count = read(fd, &bytes[filled], bytes.size() - filled);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                cause = FileCause::Other;
                break;
            }
            if (count == 0) {
                break;
            }
            filled += static_cast<std::size_t>(count);
            if (filled > limit) {
                size = filled;
                cause = FileCause::TooLarge;  // it grew while it was read
                break;
            }
        }
        // Any failure returns an empty byte string; size is set only for TooLarge.
        bytes.resize(cause == FileCause::None ? filled : 0);
    }
    close(fd);
    return cause;
}

}  // namespace praxora::platform
