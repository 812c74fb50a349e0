// Saves on file systems this machine does not have, played through the table of
// system calls that a save uses: an SMB share (no unnamed files, an open file can be
// neither renamed nor removed, new files get the server's mode) and a FAT stick (no
// modes, owners or attributes, no folder flush).
#include "storage/platform_files.h"
#include "storage/posix/file_calls.h"
#include "storage/utf8_text_file.h"
#include "temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

using praxora::FileCause;
using praxora::WriteUtf8TextFileWithCause;
using praxora::platform::ActiveFileCalls;
using praxora::platform::FileCalls;
using praxora::platform::SystemFileCalls;

namespace {

// The bytes every save writes before the text; each content check compares the file with kMark
// followed by the text.
const std::string kMark = "\xEF\xBB\xBF";
const FileCalls& System() {
    return SystemFileCalls();
}

// Every name in the folder, so a staging file left beside the record shows up as an extra name.
std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// True when this process holds a descriptor on the file that folder/name is.
bool IsOpenHere(int folder, const char* name) {
    struct stat named {};
    if (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) {
        return false;
    }
    bool open = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        struct stat info {};
        if (stat(entry.path().c_str(), &info) == 0 && info.st_dev == named.st_dev &&
            info.st_ino == named.st_ino) {
            open = true;
        }
    }
    return open;
}

// What the fakes saw, for the checks after a save.
struct Observed {
    int writesWhileShared = 0;  // data written while others could read the file
};
// Reset before each test by SharedFileSystemTest::SetUp; only WatchedWrite adds to it.
Observed g_observed;

// Refuses O_TMPFILE with EOPNOTSUPP, as a file system without unnamed files does. The flags are
// compared against the whole O_TMPFILE value because that value includes the O_DIRECTORY bit.
int NoUnnamedOpenat(int folder, const char* name, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return System().openat(folder, name, flags, mode);
}

// The server gives new files its own mode, whatever was asked.
int SmbOpenat(int folder, const char* name, int flags, mode_t mode) {
    const int fd = NoUnnamedOpenat(folder, name, flags, mode);
    if (fd >= 0 && (flags & O_CREAT) != 0) {
        // 0744 leaves the read bits of group and others set, so WatchedWrite counts any data
        // written into a new file before the writer narrows its mode.
        System().fchmod(fd, 0744);
    }
    return fd;
}

// EBUSY for a source still open in this process, so a save can only rename its staging file after
// closing it.
int SmbRenameat(int from_folder, const char* from, int to_folder, const char* to) {
    if (IsOpenHere(from_folder, from)) {
        errno = EBUSY;
        return -1;
    }
    return System().renameat(from_folder, from, to_folder, to);
}

int SmbUnlinkat(int folder, const char* name, int flags) {
    if (IsOpenHere(folder, name)) {
        errno = EBUSY;
        return -1;
    }
    return System().unlinkat(folder, name, flags);
}

// Flushing a folder fails with EINVAL while file flushes go through; the tests still require every
// save on these tables to succeed.
int FolderFlushUnsupported(int fd) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    return System().fsync(fd);
}

// Counts the write when the file's group or other bits are set, or when fstat fails, so any data
// written while others could read the file makes the count nonzero.
ssize_t WatchedWrite(int fd, const void* data, std::size_t size) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || (info.st_mode & 077) != 0) {
        ++g_observed.writesWhileShared;
    }
    return System().write(fd, data, size);
}

// The FAT fakes fail mode, owner and attribute calls with the errors shown here, and the save
// tests still expect FileCause::None.
int NoModes(int, mode_t) {
    errno = ENOSYS;
    return -1;
}

int NoOwners(int, uid_t, gid_t) {
    errno = EPERM;
    return -1;
}

int NoAttributes(int, const char*, const void*, std::size_t, int) {
    errno = ENOTSUP;
    return -1;
}

int NoAttributeRemoval(int, const char*) {
    errno = ENOTSUP;
    return -1;
}

// Used only by UnnamedWithoutLinks, so giving an unnamed staging file a name in the folder always
// fails there.
int NoLinks(int, const char*, int, const char*, int) {
    errno = EOPNOTSUPP;
    return -1;
}

// What the folder's file system says it is.
int SmbFileSystem(int fd, struct statfs* info) {
    const int result = System().fstatfs(fd, info);
    info->f_type = 0xFE534D42;  // SMB2
    return result;
}

int FuseFileSystem(int fd, struct statfs* info) {
    const int result = System().fstatfs(fd, info);
    info->f_type = 0x65735546;
    return result;
}

// Starts from a copy of the system table and swaps single entries; any entry not replaced keeps
// the real call.
FileCalls SmbShare() {
    FileCalls calls = System();
    calls.fstatfs = SmbFileSystem;
    calls.openat = SmbOpenat;
    calls.renameat = SmbRenameat;
    calls.unlinkat = SmbUnlinkat;
    calls.fsync = FolderFlushUnsupported;
    calls.write = WatchedWrite;
    return calls;
}

FileCalls FatStick() {
    FileCalls calls = System();
    calls.openat = NoUnnamedOpenat;
    calls.fchmod = NoModes;
    calls.fchown = NoOwners;
    calls.fsetxattr = NoAttributes;
    calls.fremovexattr = NoAttributeRemoval;
    calls.fsync = FolderFlushUnsupported;
    calls.write = WatchedWrite;
    return calls;
}

// Unnamed files, but no way to give one a name (FUSE file systems without links).
FileCalls UnnamedWithoutLinks() {
    FileCalls calls = System();
    calls.linkat = NoLinks;
    calls.fstatfs = FuseFileSystem;
    calls.write = WatchedWrite;
    return calls;
}

// Puts the system's calls back whatever a test did.
class SharedFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { g_observed = Observed{}; }
    // Puts the real table back even when a failed assertion ended the test with a fake still
    // active.
    void TearDown() override { ActiveFileCalls() = System(); }

    TempFolder m_folder;
};

struct FileSystemCase {
    const char* name;
    FileCalls (*calls)();
};

std::ostream& operator<<(std::ostream& out, const FileSystemCase& test_case) {
    return out << test_case.name;
}

class SaveOnFileSystemTest : public SharedFileSystemTest,
                             public ::testing::WithParamInterface<FileSystemCase> {};

// The second save is the one that failed: it replaces a record whose mode must be kept.
TEST_P(SaveOnFileSystemTest, EverySaveWorksAndLeavesOnlyTheRecord) {
    const std::string path = m_folder / "record.tolv";
    // The fake table is active only during saves; it is swapped out for the content and folder
    // checks and swapped back in before the next save.
    ActiveFileCalls() = GetParam().calls();
    ASSERT_EQ(WriteUtf8TextFileWithCause(path, "first"), FileCause::None);
    for (const char* text : {"second", "third"}) {
        ASSERT_EQ(WriteUtf8TextFileWithCause(path, text), FileCause::None) << text;
        ActiveFileCalls() = System();
        EXPECT_EQ(ReadRawFile(path), kMark + text);
        EXPECT_EQ(FolderEntries(m_folder.Path()), std::set<std::string>{"record.tolv"});
        ActiveFileCalls() = GetParam().calls();
    }
    // Across all three saves, no data went into a file others could read, even though SmbShare
    // creates files at 0744.
    EXPECT_EQ(g_observed.writesWhileShared, 0);
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, SaveOnFileSystemTest,
    ::testing::Values(FileSystemCase{"SmbShare", SmbShare}, FileSystemCase{"FatStick", FatStick},
                      FileSystemCase{"UnnamedWithoutLinks", UnnamedWithoutLinks}),
    CaseName());

// ---- Failures midway: the cause, the old record, and nothing left beside it ----

int g_failingErrno = 0;

ssize_t FailingWrite(int, const void*, std::size_t) {
    errno = g_failingErrno;
    return -1;
}
// Only file flushes fail; folder flushes still run, so the error falls on the staging file's data.
int FailingFsync(int fd) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        return System().fsync(fd);
    }
    errno = g_failingErrno;
    return -1;
}
int FailingFchmod(int, mode_t) {
    errno = g_failingErrno;
    return -1;
}
int FailingFsetxattr(int, const char*, const void*, std::size_t, int) {
    errno = g_failingErrno;
    return -1;
}
// Closes the descriptor for real before reporting the error, so the staging file is no longer open
// and SmbUnlinkat lets the save remove it.
int FailingClose(int fd) {
    System().close(fd);
    errno = g_failingErrno;
    return -1;
}
int FailingRenameat(int, const char*, int, const char*) {
    errno = g_failingErrno;
    return -1;
}
int FailingOpenat(int, const char*, int, mode_t) {
    errno = g_failingErrno;
    return -1;
}

// inject swaps one entry of the table, error is the errno the failing fake sets, and expected is
// the FileCause the save must report.
struct FailureCase {
    const char* name;
    void (*inject)(FileCalls&);
    int error;
    FileCause expected;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& test_case) {
    return out << test_case.name;
}

class SaveFailureTest : public SharedFileSystemTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailureTest, ReportsTheCauseAndLeavesTheOldRecordAlone) {
    const std::string path = m_folder / "record.tolv";
    // The old record gets mode 0640 and a user attribute. If the attribute cannot be set, only the
    // AttributeNotCarried case is skipped; the other cases run without it.
    ASSERT_TRUE(praxora::WriteUtf8TextFile(path, "old"));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    if (setxattr(path.c_str(), "user.praxora.test", "kept", 4, 0) != 0) {
        if (std::string(GetParam().name) == "AttributeNotCarried") {
            GTEST_SKIP() << "no user extended attributes on this file system: "
                         << std::strerror(errno);
        }
    }

    FileCalls calls = SmbShare();  // the removal of an open file is refused, as on a share
    GetParam().inject(calls);
    // Set before the table goes live, since each failing fake reads it when it is called.
    g_failingErrno = GetParam().error;
    ActiveFileCalls() = calls;
    // The new text differs from the old in content and length, so any partial replacement would
    // show in the content check.
    const FileCause cause = WriteUtf8TextFileWithCause(path, std::string(100000, 'n'));
    ActiveFileCalls() = System();

    EXPECT_EQ(cause, GetParam().expected);
    EXPECT_EQ(ReadRawFile(path), kMark + "old");
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::set<std::string>{"record.tolv"});
}

// ENOSPC and EDQUOT both map to DiskFull, EIO to Other, EACCES from open or rename to
// NoPermissionForFolder, EROFS to ReadOnlyFileSystem, and a failing attribute copy to
// AttributesNotKept.
INSTANTIATE_TEST_SUITE_P(
    Calls, SaveFailureTest,
    ::testing::Values(
        FailureCase{"DiskFull", [](FileCalls& c) { c.write = FailingWrite; }, ENOSPC,
                    FileCause::DiskFull},
        FailureCase{"QuotaUsedUp", [](FileCalls& c) { c.write = FailingWrite; }, EDQUOT,
                    FileCause::DiskFull},
        FailureCase{"WriteError", [](FileCalls& c) { c.write = FailingWrite; }, EIO,
                    FileCause::Other},
        FailureCase{"FlushError", [](FileCalls& c) { c.fsync = FailingFsync; }, EIO,
                    FileCause::Other},
        FailureCase{"ModeError", [](FileCalls& c) { c.fchmod = FailingFchmod; }, EIO,
                    FileCause::Other},
        // A share reports a write that did not fit only when the file is closed.
        FailureCase{"FullOnClose", [](FileCalls& c) { c.close = FailingClose; }, ENOSPC,
                    FileCause::DiskFull},
        FailureCase{"RenameRefused", [](FileCalls& c) { c.renameat = FailingRenameat; }, EACCES,
                    FileCause::NoPermissionForFolder},
        FailureCase{"NoNewFileInFolder", [](FileCalls& c) { c.openat = FailingOpenat; }, EACCES,
                    FileCause::NoPermissionForFolder},
        FailureCase{"ReadOnlyShare", [](FileCalls& c) { c.openat = FailingOpenat; }, EROFS,
                    FileCause::ReadOnlyFileSystem},
        FailureCase{"AttributeNotCarried", [](FileCalls& c) { c.fsetxattr = FailingFsetxattr; },
                    EPERM, FileCause::AttributesNotKept}),
    CaseName());

}  // namespace
