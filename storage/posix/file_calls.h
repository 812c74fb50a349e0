#pragma once

#include <sys/types.h>
#include <sys/vfs.h>

#include <cstddef>

// The system calls with which a save writes, names and gives up its new file. Tests
// replace entries to play file systems this machine does not have (a share that refuses
// to rename an open file, a stick without modes); the program never changes them.
namespace praxora::platform {

struct FileCalls {
    int (*openat)(int folder, const char* name, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*fsync)(int fd);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*fchmod)(int fd, mode_t mode);
    int (*fsetxattr)(int fd, const char* name, const void* value, std::size_t size, int flags);
    int (*fremovexattr)(int fd, const char* name);
    int (*linkat)(int from_folder, const char* from, int to_folder, const char* to, int flags);
    int (*close)(int fd);
    int (*renameat)(int from_folder, const char* from, int to_folder, const char* to);
    int (*unlinkat)(int folder, const char* name, int flags);
    // Tells what kind of file system holds the folder: shares and FUSE are handled apart.
    int (*fstatfs)(int fd, struct statfs* info);
};

// The table in use; starts as the system's own calls.
FileCalls& ActiveFileCalls();

// The system's own calls, for putting the table back.
const FileCalls& SystemFileCalls();

}  // namespace praxora::platform
