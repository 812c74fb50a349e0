/*
 * POSIX baselines for the files benchmark. A fresh folder comes from mkdtemp. A write with fsync
 * and a whole-file read use bare system calls. An access list and a user attribute are set through
 * setxattr. A closure repeats the attribute reads a save makes, and GLib provides the system's
 * UTF-8 check. Fail ends the process, so a baseline either finishes or the whole run stops.
 */
#include "bench/files/bench_files_platform.h"

#include <fcntl.h>
#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace praxora::bench {

const char* const kSystemValidatorName = "GLib";

void Fail(const char* what) {
    std::fprintf(stderr, "bench_files: %s failed\n", what);
    std::exit(1);
}

// mkdtemp fills in the six X's in place, so pattern must be a writable string, and it becomes the
// folder's name. Without PRAXORA_BENCH_DIR the folder goes under /var/tmp.
std::string MakeBenchFolder() {
    const char* base = std::getenv("PRAXORA_BENCH_DIR");
    std::string pattern =
        std::string(base != nullptr ? base : "/var/tmp") + "/praxora-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("mkdtemp");
    }
    return pattern;
}

void RawWrite(const std::string& path, const std::string& bytes) {
    // O_TRUNC gives each run an empty file, and fsync before close puts the flush inside the
    // timing. The write is one call, and a short write counts as a failure rather than being
    // retried.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        fsync(fd) != 0 || close(fd) != 0) {
        Fail("raw write");
    }
}

void RawRead(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        Fail("raw open");
    }
    // The buffer is sized from fstat. The loop takes short reads, and a read that returns 0 before
    // size is reached fails.
    const auto size = static_cast<std::size_t>(info.st_size);
    std::unique_ptr<char[]> buffer(new char[size]);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = read(fd, buffer.get() + done, size - done);
        if (count <= 0) {
            Fail("raw read");
        }
        done += static_cast<std::size_t>(count);
    }
    close(fd);
}

bool GiveSharedAccess(const std::string& path) {
    // user:nobody:rw- group::--- mask::rw- other::---, and one user attribute.
    const unsigned char access_list[] = {2,   0,   0,   0,   1,   0,   6,   0,   255, 255, 255,
                                         255, 2,   0,   6,   0,   254, 255, 0,   0,   4,   0,
                                         0,   0,   255, 255, 255, 255, 16,  0,   6,   0,   255,
                                         255, 255, 255, 32,  0,   0,   0,   255, 255, 255, 255};
    // Returns true only when both the access list and the user attribute are set. A file system
    // that refuses either gives false.
    return setxattr(path.c_str(), "system.posix_acl_access", access_list, sizeof access_list, 0) ==
               0 &&
           setxattr(path.c_str(), "user.praxora.bench", "x", 1, 0) == 0;
}

// Read the list and every attribute, clear an inherited list, fstat.
std::function<void()> AccessReadsOfASave(const std::string& path) {
    // The file is opened once, when the closure is built, so each timed call pays only for fstat
    // and not for open. The deleter closes it when the last copy of the closure goes away.
    auto probe =
        std::shared_ptr<int>(new int(open(path.c_str(), O_RDONLY | O_CLOEXEC)), [](const int* fd) {
            close(*fd);
            delete fd;
        });
    return [path, probe] {
        char value[256];
        char names[256];
        getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
        const ssize_t listed = listxattr(path.c_str(), names, sizeof names);
        // listxattr fills names with NUL-terminated names one after another, so each step skips a
        // name and its terminator. A failed list returns -1 and the loop does not run.
        for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
            getxattr(path.c_str(), names + at, value, sizeof value);
        }
        struct stat info {};
        fstat(*probe, &info);
        fstatat(AT_FDCWD, path.c_str(), &info, 0);
    };
}

bool SystemValidates(const std::string& text) {
    return g_utf8_validate_len(text.data(), text.size(), nullptr) != 0;
}

}  // namespace praxora::bench
