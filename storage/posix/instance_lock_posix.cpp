// POSIX side of the instance lock: flock on a private file. The kernel drops the lock
// when its holder ends, also after a crash or a kill, so a stale lock never lingers.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/instance_lock.h"

namespace praxora {

InstanceLock::~InstanceLock() {
    Release();
}

bool InstanceLock::TryLock(const std::string& path) {
    Release();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_handle = fd;
    return true;
}

void InstanceLock::Release() {
    if (m_handle >= 0) {
        close(static_cast<int>(m_handle));  // closing drops the lock
        m_handle = -1;
    }
}

bool IsLockHeldElsewhere(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    // Our own probe takes a shared lock only for the moment of the test.
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
    close(fd);
    return held;
}

bool RemoveStaleLock(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // Held while the name goes, so that no program can take it meanwhile.
    const bool stale = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                       info.st_size == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = stale && unlink(path.c_str()) == 0;
    close(fd);
    return removed;
}

}  // namespace praxora
