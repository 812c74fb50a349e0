// POSIX side of the text files: atomic replacement and non-blocking reads.
//
// A save writes an unnamed file (O_TMPFILE) where the file system allows one, else a
// short named one, flushes it, gives it a name and renames it over the target, then
// flushes the folder where the file system can. Right before the rename the new file
// takes the replaced file's mode, POSIX access list and user.* extended attributes, and
// its owner and group where the process may set them; a mode the file system cannot set
// is no failure. A file with no write bit at all is refused for root too: a user who
// marked the record read-only meant it. Reads open with O_NONBLOCK, so a FIFO or device
// never blocks; POSIX has no share modes, so others may always open the file.
#include "storage/paths.h"
#include "storage/platform_files.h"
#include "storage/posix/file_calls.h"
#include "storage/temp_names.h"
#include "storage/utf8_text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace praxora {

void PrepareProcessForFileWrites() noexcept {
    // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, whose default kills the process with the
    // user's form unsaved; ignored, the write fails with EFBIG and the save reports it.
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace praxora

namespace praxora::platform {

namespace {

constexpr int kMaxLinkHops = 40;  // what the kernel allows before ELOOP
constexpr int kTempNameAttempts = 100;
constexpr time_t kLeftoverAgeSeconds = 60;  // a save in progress is never that old
constexpr char kAccessListName[] = "system.posix_acl_access";
constexpr char kUserAttributePrefix[] = "user.";
constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;  // FUSE_SUPER_MAGIC
// Network file systems: their servers may refuse to rename or remove a file still open.
constexpr decltype(statfs::f_type) kShareMagics[] = {
    0x6969,      // NFS
    0x517B,      // SMB (smbfs)
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x5346414F,  // AFS
    0x00C36400,  // Ceph
    0x01021997,  // 9P
    0x73757245,  // Coda
    0x564C,      // NCP
};
// How long a save waits for another save of the same file to put its file in place.
constexpr int kTargetLockWaitMs = 2000;

int SystemOpenat(int folder, const char* name, int flags, mode_t mode) {
    return ::openat(folder, name, flags, mode);
}

const FileCalls kSystemCalls = {SystemOpenat, ::write,     ::fsync,        ::fchown,
                                ::fchmod,     ::fsetxattr, ::fremovexattr, ::linkat,
                                ::close,      ::renameat,  ::unlinkat,     ::fstatfs};

FileCalls g_calls = kSystemCalls;

// Closes a descriptor when it goes out of scope, or earlier with Close.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            g_calls.close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }

    // The close's own result: shares report write errors there.
    bool Close() {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || g_calls.close(fd) == 0;
    }

private:
    int m_fd;
};

// The cause of a failed call on the file itself.
FileCause FileCauseOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return FileCause::Missing;
        case EACCES:
        case EPERM:
            return FileCause::NoPermissionForFile;
        case EROFS:
            return FileCause::ReadOnlyFileSystem;
        case ENOSPC:
        case EDQUOT:
            return FileCause::DiskFull;
        case EFBIG:
            return FileCause::OverSystemSizeLimit;
        default:
            return FileCause::Other;
    }
}

// The cause of a failed call that creates, renames or removes a name in the folder.
FileCause FolderCauseOf(int error) {
    return error == EACCES || error == EPERM ? FileCause::NoPermissionForFolder
                                             : FileCauseOf(error);
}

// Calls that the file system may simply not offer: no failure where they are missing.
bool Unsupported(int error) {
    return error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
}

// Follows symbolic links to the name that a write must replace. A name that does not
// exist (yet) is its own target.
bool ResolveLinks(const std::string& path, std::string& target) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                return false;
            }
            target = current;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            target = current;
            return true;
        }
        std::vector<char> link(PATH_MAX + 1, '\0');
        const ssize_t length = readlink(current.c_str(), link.data(), link.size() - 1);
        if (length <= 0) {
            return false;
        }
        const std::string next(link.data(), static_cast<std::size_t>(length));
        // A relative link is relative to the folder that holds it.
        current = next.front() == '/' ? next : JoinPath(RemoveLastComponent(current), next);
    }
    errno = ELOOP;
    return false;
}

// A user who marked the record read-only meant it, so root honours a file without any
// write bit as well; otherwise the kernel's own rules for this user decide (ACLs too).
FileCause MayReplace(const std::string& target, const struct stat& existing) {
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return FileCause::ReadOnly;
    }
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return FileCauseOf(errno);
    }
    return FileCause::None;
}

// A short name that fits beside any legal file name, never derived from the target's.
std::string RandomTempName() {
    unsigned char bytes[kTempRandomLength] = {};
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy yet (early boot): time and process still make collisions rare.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        FillFromSeed(bytes, static_cast<std::uint64_t>(now.tv_nsec) ^
                                (static_cast<std::uint64_t>(getpid()) << 32));
    }
    return TempNameFromBytes(bytes);
}

// Whether the leftover's save has ended: every save holds a lock on its new file from
// the moment it is made, and the kernel drops it when the process ends, however it ends.
// An empty file may be one that was made a moment ago and not yet locked.
bool AbandonedLeftover(int folder, const char* name, const struct stat& seen) {
    if (seen.st_size == 0) {
        return false;
    }
    const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat opened {};
    const bool abandoned = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
                           opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino;
    close(fd);
    return abandoned;
}

// Removes what killed saves left in the folder: only names of our own pattern, only
// plain files with no other link. On local disks those whose save has ended go at once;
// on shares, whose locks may not reach other computers, only those untouched for a
// minute, so that a save another instance runs at this moment keeps its file.
void SweepLeftovers(int folder, bool locks_tell) {
    const int scan = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0) {
        return;
    }
    DIR* listing = fdopendir(scan);
    if (listing == nullptr) {
        close(scan);
        return;
    }
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        if (!IsTempName(entry->d_name)) {
            continue;
        }
        struct stat info {};
        if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_nlink != 1) {
            continue;
        }
        // The last write: a save in progress writes, flushes and renames within moments.
        if (now - info.st_mtime >= kLeftoverAgeSeconds ||
            (locks_tell && AbandonedLeftover(folder, entry->d_name, info))) {
            unlinkat(folder, entry->d_name, 0);
        }
    }
    closedir(listing);
}

// O_TMPFILE is refused by file systems without it (EOPNOTSUPP) and by old kernels,
// which see a folder opened for writing (EISDIR) or an unknown flag (EINVAL).
bool UnnamedFileRefused(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

int CreateNamedTemp(int folder, std::string& temp_name) {
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const std::string name = RandomTempName();
        const int fd = g_calls.openat(folder, name.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            temp_name = name;
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// Gives the unnamed file a short name in its folder, only for the rename that follows.
bool LinkUnnamed(int fd, int folder, std::string& temp_name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const std::string name = RandomTempName();
        int linked =
            g_calls.linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) {
            // No /proc: the direct form, which needs CAP_DAC_READ_SEARCH.
            linked = g_calls.linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH);
        }
        if (linked == 0) {
            temp_name = name;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// A share may give a new file its own default mode whatever was asked; the file must be
// private before it holds any data. Where the file system has no modes, there is
// nothing to narrow.
void KeepPrivate(int fd) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) {
        g_calls.fchmod(fd, 0600);
    }
}

// One extended attribute's value; false when it cannot be read.
bool ReadAttribute(const std::string& path, const char* name, std::vector<char>& value) {
    for (;;) {
        const ssize_t size = getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0) {
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = getxattr(path.c_str(), name, value.data(), value.size());
        if (read >= 0) {
            value.resize(static_cast<std::size_t>(read));
            return true;
        }
        if (errno != ERANGE) {  // ERANGE: it grew between the two calls
            return false;
        }
    }
}

// What a replaced file's access and labels are beyond its mode: the POSIX access list
// and the user.* extended attributes. Other namespaces are the system's (security
// labels, which the new file gets from its folder) or need privileges (trusted.*).
struct Attributes {
    bool hasAccessList = false;
    std::vector<char> accessList;
    std::vector<std::pair<std::string, std::vector<char>>> user;
};

// FUSE bridges to shares (smbnetfs) keep no access lists and answer a listing of
// attributes only after seconds, with an I/O error that upsets the mount for a while.
bool IsBridgeWithoutAccessLists(const std::string& path) {
    struct statfs info {};
    return statfs(path.c_str(), &info) == 0 && info.f_type == kFuseMagic;
}

// Whether the new file must be closed before it is renamed: shares may flush on close
// and refuse to rename an open file (EBUSY), and FUSE passes such rules on. Local file
// systems rename an open file, so the temporary name there lives only from the link to
// the rename, and a kill in between is all but impossible.
bool ClosesBeforeRename(int folder) {
    struct statfs info {};
    if (g_calls.fstatfs(folder, &info) != 0) {
        return true;  // unknown: the way that works everywhere
    }
    if (info.f_type == kFuseMagic) {
        return true;
    }
    for (const auto magic : kShareMagics) {
        if (info.f_type == magic) {
            return true;
        }
    }
    return false;
}

FileCause ReadAttributes(const std::string& path, Attributes& attributes) {
    if (ReadAttribute(path, kAccessListName, attributes.accessList)) {
        attributes.hasAccessList = true;
    } else if (errno != ENODATA && !Unsupported(errno)) {
        return FileCause::AttributesNotKept;
    } else if (errno != ENODATA && IsBridgeWithoutAccessLists(path)) {
        return FileCause::None;
    }
    std::vector<char> names;
    for (;;) {
        const ssize_t size = listxattr(path.c_str(), nullptr, 0);
        if (size < 0) {
            return Unsupported(errno) ? FileCause::None : FileCause::AttributesNotKept;
        }
        if (size == 0) {
            return FileCause::None;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t listed = listxattr(path.c_str(), names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            break;
        }
        if (errno != ERANGE) {
            return FileCause::AttributesNotKept;
        }
    }
    const std::size_t prefix_length = sizeof kUserAttributePrefix - 1;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(&names[at]);
        at += name.size() + 1;
        if (name.compare(0, prefix_length, kUserAttributePrefix) != 0) {
            continue;
        }
        std::vector<char> value;
        if (!ReadAttribute(path, name.c_str(), value)) {
            if (errno == ENODATA) {
                continue;  // removed meanwhile
            }
            return FileCause::AttributesNotKept;
        }
        attributes.user.emplace_back(name, std::move(value));
    }
    return FileCause::None;
}

// The replaced file's owner and group where the process may set them (root, or a
// member of the group), then its mode; chown first, since it clears set-id bits. A mode
// the file system cannot store is no failure when the file has it already or when the
// file system keeps no modes at all (sticks and shares without them).
FileCause TakeOverOwnerAndMode(int fd, const struct stat& existing) {
    if (existing.st_uid != geteuid() || existing.st_gid != getegid()) {
        if (g_calls.fchown(fd, existing.st_uid, existing.st_gid) != 0 &&
            g_calls.fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
            // Neither is permitted: the file becomes the user's, as any rewrite makes it.
        }
    }
    const mode_t wanted = existing.st_mode & 07777;
    if (g_calls.fchmod(fd, wanted) == 0) {
        return FileCause::None;
    }
    const int error = errno;
    struct stat now {};
    if (fstat(fd, &now) == 0 && (now.st_mode & 07777) == wanted) {
        return FileCause::None;
    }
    if (Unsupported(error)) {
        return FileCause::None;
    }
    // EPERM from a file system that maps modes: acceptable only when it grants no one more.
    if (error == EPERM && fstat(fd, &now) == 0 && (now.st_mode & 0777 & ~wanted) == 0) {
        return FileCause::None;
    }
    return FileCauseOf(error);
}

// Gives the new file the replaced one's access list and user attributes. Without an
// access list on the replaced file, one inherited from the folder's default goes, or it
// would grant what the user had taken away.
FileCause TakeOverAttributes(int fd, const Attributes& attributes) {
    if (attributes.hasAccessList) {
        if (g_calls.fsetxattr(fd, kAccessListName, attributes.accessList.data(),
                              attributes.accessList.size(), 0) != 0) {
            return FileCause::AttributesNotKept;
        }
    } else if (g_calls.fremovexattr(fd, kAccessListName) != 0 && errno != ENODATA &&
               !Unsupported(errno)) {
        return FileCause::AttributesNotKept;
    }
    for (const auto& [name, value] : attributes.user) {
        if (g_calls.fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
            return FileCause::AttributesNotKept;
        }
    }
    return FileCause::None;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = g_calls.write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void FillIdentity(const struct stat& info, FileIdentity& identity) {
    identity = FileIdentity{};
    identity.known = true;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
}

// The whole open file's bytes through the hasher; false when it cannot be read.
bool HashDescriptor(int fd, std::uint64_t& value) {
    ContentHasher hasher;
    std::vector<char> block(std::size_t{64} * 1024);
    for (off_t at = 0;;) {
        const ssize_t count = pread(fd, block.data(), block.size(), at);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (count == 0) {
            break;
        }
        hasher.Add(block.data(), static_cast<std::size_t>(count));
        at += count;
    }
    value = hasher.Value();
    return true;
}

// Whether the open file is still the one the caller last knew, by the rules of
// CheckFileIdentity: renumbered files with the same size, time (and hash) are the same.
bool StillExpected(int fd, const struct stat& now, const FileIdentity& expected) {
    FileIdentity seen;
    FillIdentity(now, seen);
    if (!expected.known || seen.size != expected.size ||
        seen.modifiedSeconds != expected.modifiedSeconds ||
        seen.modifiedNanoseconds != expected.modifiedNanoseconds) {
        return false;
    }
    std::uint64_t hash = 0;
    return !expected.hashed || (HashDescriptor(fd, hash) && hash == expected.contentHash);
}

// The file that has the target's name, held from the last look at it until the new file
// has taken the name. Two saves that expect the same file take its lock in turn, so the
// second sees the first one's file and gives up instead of replacing it unasked. Shares
// only get the look: an open target may keep the server from replacing it.
class ExpectedTarget {
public:
    ExpectedTarget() = default;
    ~ExpectedTarget() { Unlock(); }
    ExpectedTarget(const ExpectedTarget&) = delete;
    ExpectedTarget& operator=(const ExpectedTarget&) = delete;

    FileCause Confirm(int folder, const std::string& name, const FileIdentity& expected,
                      bool lock) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int fd = openat(folder, name.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                // No file where one was expected, or a link where a file was.
                if (errno == ENOENT || errno == ELOOP) {
                    return expected.known ? FileCause::ChangedOnDisk : FileCause::None;
                }
                return ConfirmByName(folder, name, expected);  // not readable: no lock
            }
            m_fd = fd;
            if (!expected.known) {
                return FileCause::ChangedOnDisk;  // a file appeared where none was
            }
            if (lock) {
                if (const FileCause cause = Lock(); cause != FileCause::None) {
                    return cause;
                }
            }
            struct stat held {};
            struct stat named {};
            if (fstat(m_fd, &held) != 0 ||
                fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
                return FileCause::ChangedOnDisk;
            }
            if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                return StillExpected(m_fd, held, expected) ? FileCause::None
                                                           : FileCause::ChangedOnDisk;
            }
            Unlock();  // replaced between the open and the lock: look again
        }
        return FileCause::ChangedOnDisk;
    }

private:
    FileCause ConfirmByName(int folder, const std::string& name, const FileIdentity& expected) {
        struct stat named {};
        if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno == ENOENT && !expected.known ? FileCause::None : FileCause::ChangedOnDisk;
        }
        FileIdentity seen;
        FillIdentity(named, seen);
        const bool same = expected.known && !expected.hashed && S_ISREG(named.st_mode) &&
                          seen.size == expected.size &&
                          seen.modifiedSeconds == expected.modifiedSeconds &&
                          seen.modifiedNanoseconds == expected.modifiedNanoseconds;
        return same ? FileCause::None : FileCause::ChangedOnDisk;
    }

    // Another save holds it for a moment only; a lock held for long is not ours to break.
    FileCause Lock() {
        for (int waited = 0; flock(m_fd, LOCK_EX | LOCK_NB) != 0; ++waited) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return FileCause::None;  // no locks here (ENOLCK): the look must do
            }
            if (waited >= kTargetLockWaitMs * 5) {
                return FileCause::InUse;
            }
            const timespec pause{0, 200L * 1000};
            nanosleep(&pause, nullptr);
        }
        return FileCause::None;
    }

    void Unlock() {
        if (m_fd >= 0) {
            close(std::exchange(m_fd, -1));  // closing drops the lock
        }
    }

    int m_fd = -1;
};

// The new file from its creation to its rename. Whatever ends it early takes the file
// away at once: closed first, since shares refuse to remove an open file.
class StagedFile {
public:
    explicit StagedFile(int folder) : m_folder(folder) {}
    ~StagedFile() { Abandon(); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // hold_lock: take the lock that tells a sweep this save is running (local disks).
    FileCause Create(StagingFile staging, bool hold_lock) {
        // Until it is linked, nobody can open the unnamed file by any name: a kill
        // leaves nothing.
        int fd = -1;
        if (staging == StagingFile::Automatic) {
            fd = g_calls.openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0 && !UnnamedFileRefused(errno)) {
                return FolderCauseOf(errno);
            }
        }
        if (fd < 0) {
            fd = CreateNamedTemp(m_folder, m_name);
            if (fd < 0) {
                return FolderCauseOf(errno);
            }
        }
        m_fd = fd;
        // Held until the file is closed or its process ends: a sweep leaves it alone.
        if (hold_lock) {
            flock(fd, LOCK_EX | LOCK_NB);
        }
        KeepPrivate(fd);
        return FileCause::None;
    }

    int fd() const { return m_fd; }

    // Names an unnamed file; link_refused tells that it could not be named.
    FileCause Name(bool& link_refused) {
        if (m_name.empty() && !LinkUnnamed(m_fd, m_folder, m_name)) {
            link_refused = true;
            return FolderCauseOf(errno);
        }
        return FileCause::None;
    }

    // The share may flush on close and report there.
    FileCause Close() {
        const int fd = std::exchange(m_fd, -1);
        if (fd >= 0 && g_calls.close(fd) != 0) {
            return FileCauseOf(errno);
        }
        return FileCause::None;
    }

    FileCause RenameOver(const std::string& name) {
        if (g_calls.renameat(m_folder, m_name.c_str(), m_folder, name.c_str()) != 0) {
            return FolderCauseOf(errno);
        }
        m_name.clear();
        return FileCause::None;
    }

private:
    void Abandon() {
        if (m_fd >= 0) {
            g_calls.close(std::exchange(m_fd, -1));
        }
        if (!m_name.empty() && g_calls.unlinkat(m_folder, m_name.c_str(), 0) != 0) {
            // It stays until the sweep; at least it tells nothing to anyone else.
            fchmodat(m_folder, m_name.c_str(), 0600, 0);
        }
    }

    int m_folder;
    int m_fd = -1;
    std::string m_name;
};

// What a save knows of the target before it writes: its status (null for a new file), the
// access to carry and the identity it must still have when it is replaced (null: any).
struct Target {
    const struct stat* existing;
    const Attributes* attributes;
    const FileIdentity* expected;
};

// Writes the new file, gives it the replaced file's access and renames it over name.
// written receives the new file's status, taken from its own descriptor.
FileCause WriteAndRename(int folder, const std::string& name, const ByteRun* runs,
                         std::size_t count, StagingFile staging, const Target& target,
                         bool& link_refused, struct stat& written) {
    const bool close_first = ClosesBeforeRename(folder);
    StagedFile file(folder);
    if (const FileCause cause = file.Create(staging, !close_first); cause != FileCause::None) {
        return cause;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!WriteAll(file.fd(), runs[i].data, runs[i].size)) {
            return FileCauseOf(errno);
        }
    }
    // Data first, still private; the target's access only once the data is whole. The
    // folder's flush after the rename makes the mode, the link and the rename durable. A
    // file system that cannot flush at all says so with EINVAL; the save goes on.
    if (g_calls.fsync(file.fd()) != 0 && !Unsupported(errno)) {
        return FileCauseOf(errno);
    }
    if (target.existing != nullptr) {
        if (const FileCause cause = TakeOverOwnerAndMode(file.fd(), *target.existing);
            cause != FileCause::None) {
            return cause;
        }
        if (const FileCause cause = TakeOverAttributes(file.fd(), *target.attributes);
            cause != FileCause::None) {
            return cause;
        }
    }
    // The last look at the target comes after the whole write, right before the name is
    // taken, and on local disks its lock holds until then.
    ExpectedTarget expected;
    if (target.expected != nullptr) {
        if (const FileCause cause = expected.Confirm(folder, name, *target.expected, !close_first);
            cause != FileCause::None) {
            return cause;
        }
    }
    if (close_first) {
        // Shares refuse to rename an open file (EBUSY): the name lives from the link
        // through the close to the rename there.
        if (const FileCause cause = file.Name(link_refused); cause != FileCause::None) {
            return cause;
        }
        if (fstat(file.fd(), &written) != 0) {
            written = {};
        }
        if (const FileCause cause = file.Close(); cause != FileCause::None) {
            return cause;
        }
        return file.RenameOver(name);
    }
    // Elsewhere the rename follows the link at once and the close comes after, so a kill
    // almost never finds the temporary name.
    if (const FileCause cause = file.Name(link_refused); cause != FileCause::None) {
        return cause;
    }
    if (const FileCause cause = file.RenameOver(name); cause != FileCause::None) {
        return cause;
    }
    if (fstat(file.fd(), &written) != 0) {
        written = {};
    }
    file.Close();  // the data is flushed and in place; a local close reports nothing new
    return FileCause::None;
}

}  // namespace

FileCalls& ActiveFileCalls() {
    return g_calls;
}

const FileCalls& SystemFileCalls() {
    return kSystemCalls;
}

FileCause ReplaceFileAtomically(const std::string& path, const ByteRun* runs, std::size_t count,
                                StagingFile staging, FileIdentity* written,
                                const FileIdentity* expected_identity) {
    std::string target;
    if (path.empty()) {
        return FileCause::Missing;
    }
    if (!ResolveLinks(path, target)) {
        return errno == ELOOP || errno == 0 ? FileCause::Other : FolderCauseOf(errno);
    }
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        return FolderCauseOf(errno);
    }
    Attributes attributes;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) {
            return FileCause::NotRegularFile;
        }
        if (const FileCause refused = MayReplace(target, existing); refused != FileCause::None) {
            return refused;
        }
        // Read before anything is written, so a record whose access cannot be carried
        // fails early and costs nothing.
        if (const FileCause cause = ReadAttributes(target, attributes); cause != FileCause::None) {
            return cause;
        }
    }

    const std::string folder_path = RemoveLastComponent(target);
    const std::string name = FileNameOf(target);
    Descriptor folder(
        open(folder_path.empty() ? "." : folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        return FolderCauseOf(errno);
    }
    SweepLeftovers(folder.get(), !ClosesBeforeRename(folder.get()));

    bool link_refused = false;
    const Target facts{exists ? &existing : nullptr, &attributes, expected_identity};
    struct stat written_status {};
    FileCause cause = WriteAndRename(folder.get(), name, runs, count, staging, facts, link_refused,
                                     written_status);
    if (cause != FileCause::None && link_refused) {
        // An unnamed file that cannot be given a name (a FUSE file system without
        // links): the whole write again, in a named file.
        cause = WriteAndRename(folder.get(), name, runs, count, StagingFile::Named, facts,
                               link_refused, written_status);
    }
    if (cause != FileCause::None) {
        return cause;
    }
    // Some file systems cannot sync a folder; the new content is in place by then either
    // way, so this is best effort.
    g_calls.fsync(folder.get());
    if (written != nullptr) {
        // The file written, not whatever has the name by now. Where it was closed before
        // the rename, the share may have set its time on close: the name's status then,
        // if it is still the same file.
        struct stat named {};
        if (written_status.st_nlink == 0 && written_status.st_ino == 0) {
            *written = FileIdentity{};
        } else if (fstatat(folder.get(), name.c_str(), &named, 0) == 0 &&
                   named.st_dev == written_status.st_dev && named.st_ino == written_status.st_ino) {
            FillIdentity(named, *written);
        } else {
            FillIdentity(written_status, *written);
        }
        if (target != path) {
            written->linkTarget = target;
        }
    }
    return FileCause::None;
}

void SweepLeftoverTemporaries(const std::string& path) noexcept {
    try {
        const std::string folder_path = RemoveLastComponent(path);
        Descriptor folder(open(folder_path.empty() ? "." : folder_path.c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() >= 0) {
            SweepLeftovers(folder.get(), !ClosesBeforeRename(folder.get()));
        }
    } catch (...) {
        // Nothing is lost by leaving them: the next save sweeps again.
    }
}

FileCause IdentifyPath(const std::string& path, FileIdentity& identity) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        identity = FileIdentity{};
        return FileCauseOf(errno);
    }
    FillIdentity(info, identity);
    return FileCause::None;
}

FileCause WritePrivateFileAtomically(const std::string& path, const std::string& bytes) {
    if (path.empty()) {
        return FileCause::Missing;
    }
    const std::string folder_path = RemoveLastComponent(path);
    const std::string name = FileNameOf(path);
    const Descriptor folder(
        open(folder_path.empty() ? "." : folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        return FolderCauseOf(errno);
    }
    std::string temp_name;
    Descriptor file(CreateNamedTemp(folder.get(), temp_name));
    if (file.get() < 0) {
        return FolderCauseOf(errno);
    }
    KeepPrivate(file.get());
    FileCause cause =
        WriteAll(file.get(), bytes.data(), bytes.size()) ? FileCause::None : FileCauseOf(errno);
    if (!file.Close() && cause == FileCause::None) {
        cause = FileCauseOf(errno);
    }
    // The rename replaces whatever has the name, a link included, and follows nothing.
    if (cause == FileCause::None &&
        renameat(folder.get(), temp_name.c_str(), folder.get(), name.c_str()) != 0) {
        cause = FolderCauseOf(errno);
    }
    if (cause != FileCause::None) {
        unlinkat(folder.get(), temp_name.c_str(), 0);
    }
    return cause;
}

bool RemoveName(const std::string& path) {
    return !path.empty() && unlink(path.c_str()) == 0;
}

std::string LinkTargetOf(const std::string& path) {
    std::string target;
    if (path.empty() || !ResolveLinks(path, target) || target == path) {
        return {};
    }
    return target;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (m_handle >= 0) {
        close(static_cast<int>(m_handle));
    }
}

FileCause ReadOnlyFile::Open(const std::string& path) {
    if (path.empty()) {
        return FileCause::Missing;
    }
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. The fstat below then
    // tells what the name really is, on the descriptor, so nothing can swap it meanwhile.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO || error == ENODEV) {
            return FileCause::NotRegularFile;  // a socket, or a device without a driver
        }
        if (error == EACCES) {
            // Permission to pass through the folder is checked first.
            const std::string folder = RemoveLastComponent(path);
            if (access(folder.empty() ? "." : folder.c_str(), X_OK) != 0) {
                return FileCause::NoPermissionForFolder;
            }
        }
        return FileCauseOf(error);
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        close(fd);
        return FileCause::Other;
    }
    if (!S_ISREG(info.st_mode) || info.st_size < 0) {
        close(fd);
        return FileCause::NotRegularFile;
    }
    // Regular files ignore O_NONBLOCK, except where mandatory locks exist; wait there.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    m_handle = fd;
    m_size = static_cast<std::uint64_t>(info.st_size);
    return FileCause::None;
}

bool ReadOnlyFile::Identify(FileIdentity& identity) const {
    struct stat info {};
    if (m_handle < 0 || fstat(static_cast<int>(m_handle), &info) != 0) {
        return false;
    }
    FillIdentity(info, identity);
    return true;
}

std::int64_t ReadOnlyFile::Read(char* buffer, std::size_t size) {
    if (m_handle < 0) {
        return -1;
    }
    for (;;) {
        const ssize_t count = read(static_cast<int>(m_handle), buffer, size);
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

}  // namespace praxora::platform
