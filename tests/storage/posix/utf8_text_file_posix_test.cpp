// The writer and reader on POSIX file systems: FIFOs, devices, modes, links, the file size
// limit and saves killed midway.
#include "storage/utf8_text_file.h"

#include "storage/platform_files.h"
#include "tests/storage/temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using praxora::PrepareProcessForFileWrites;
using praxora::ReadUtf8TextFile;
using praxora::WriteUtf8TextFile;
using praxora::platform::StagingFile;

namespace {

using namespace std::string_literals;

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

bool RunningAsRoot() {
    return geteuid() == 0;
}

class PosixUtf8TextFileTest : public ::testing::Test {
protected:
    TempFolder m_folder;
};

// Every file in the folder but the one named.
std::set<std::string> EntriesBeside(const std::string& folder, const std::string& name) {
    std::set<std::string> names = FolderEntries(folder);
    names.erase(name);
    return names;
}

// A save through the given staging file; the automatic one is what the program uses.
praxora::FileCause SaveWithCause(const std::string& path, const std::string& text,
                                 StagingFile staging) {
    if (staging == StagingFile::Automatic) {
        return praxora::WriteUtf8TextFileWithCause(path, text);
    }
    const praxora::platform::ByteRun runs[] = {{kMark.data(), kMark.size()},
                                               {text.data(), text.size()}};
    return praxora::platform::ReplaceFileAtomically(path, runs, 2, staging);
}

bool Save(const std::string& path, const std::string& text, StagingFile staging) {
    return SaveWithCause(path, text, staging) == praxora::FileCause::None;
}

// On the file systems tests run on, automatic staging means an unnamed file.
const char* StagingName(StagingFile staging) {
    return staging == StagingFile::Automatic ? "Unnamed" : "Named";
}

// Names cases that run with both staging files.
struct StagedCaseName {
    template <class Param>
    std::string operator()(const Param& param_info) const {
        return std::string(std::get<1>(param_info.param).name) + "_" +
               StagingName(std::get<0>(param_info.param));
    }
};

struct StagingCaseName {
    std::string operator()(const ::testing::TestParamInfo<StagingFile>& param_info) const {
        return StagingName(param_info.param);
    }
};

const auto kBothStagings = ::testing::Values(StagingFile::Automatic, StagingFile::Named);

// Sets a file's modification time back, as if a crash had left it that long ago.
void Age(const std::string& path, int seconds) {
    timespec times[2] = {};
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A file whose size says 0 but that has content (as /proc files do) is read to its end.
TEST_F(PosixUtf8TextFileTest, ReadsPastTheSizeSeenAtOpening) {
    std::string text;
    ASSERT_TRUE(ReadUtf8TextFile("/proc/self/status", text));
    EXPECT_NE(text.find("Pid:"), std::string::npos);
}

// ---- Reading: what is refused, without blocking ----

struct RefusedReadCase {
    const char* name;
    std::function<std::string(const TempFolder&)> make;  // the path to read
    bool needs_permission_checks = false;                // root reads whatever it likes
};

std::ostream& operator<<(std::ostream& out, const RefusedReadCase& test_case) {
    return out << test_case.name;
}

class RefusedReadTest : public PosixUtf8TextFileTest,
                        public ::testing::WithParamInterface<RefusedReadCase> {};

TEST_P(RefusedReadTest, GivesFalseAndEmptyText) {
    if (GetParam().needs_permission_checks && RunningAsRoot()) {
        GTEST_SKIP() << "root reads files without read permission; see ReadFails";
    }
    const std::string path = GetParam().make(m_folder);
    std::string text = "left over";
    EXPECT_FALSE(ReadUtf8TextFile(path, text));
    EXPECT_TRUE(text.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RefusedReadTest,
    ::testing::Values(
        RefusedReadCase{"Missing", [](const TempFolder& f) { return f / "missing.tolv"; }},
        RefusedReadCase{"EmptyPath", [](const TempFolder&) { return std::string(); }},
        RefusedReadCase{"Folder", [](const TempFolder& f) { return f.Path(); }},
        // With no writer, a blocking open of a FIFO would wait for ever.
        RefusedReadCase{"Fifo",
                        [](const TempFolder& f) {
                            std::string path = f / "pipe";
                            EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                            return path;
                        }},
        RefusedReadCase{
            "Socket",
            [](const TempFolder& f) {
                std::string path = f / "socket";
                const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
                EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                close(fd);
                return path;
            }},
        RefusedReadCase{"EndlessDevice",
                        [](const TempFolder&) { return std::string("/dev/zero"); }},
        RefusedReadCase{"EmptyDevice", [](const TempFolder&) { return std::string("/dev/null"); }},
        RefusedReadCase{"ParentIsAFile",
                        [](const TempFolder& f) {
                            WriteRawFile(f / "plain", "x");
                            return f / "plain/record.tolv";
                        }},
        // Its size says 0, its reads deliver gigabytes: like a file that grows while it is
        // read, it must be cut off at the limit.
        RefusedReadCase{"GrowsPastTheLimit",
                        [](const TempFolder&) { return std::string("/proc/self/pagemap"); }},
        // A regular file whose read fails, also for root: unmapped memory at offset 0.
        RefusedReadCase{"ReadFails",
                        [](const TempFolder&) { return std::string("/proc/self/mem"); }},
        RefusedReadCase{"Unreadable",
                        [](const TempFolder& f) {
                            std::string path = f / "secret.tolv";
                            WriteRawFile(path, kMark + "x");
                            chmod(path.c_str(), 0);
                            return path;
                        },
                        true}),
    CaseName());

// ---- Writing: failures leave the earlier file as it was ----

TEST_F(PosixUtf8TextFileTest, WriteBelowAFileFails) {
    WriteRawFile(m_folder / "plain", "x");
    EXPECT_FALSE(WriteUtf8TextFile(m_folder / "plain/record.tolv", "text"));
    EXPECT_EQ(ReadRawFile(m_folder / "plain"), "x");
}

TEST_F(PosixUtf8TextFileTest, WriteIntoReadOnlyFolderFailsAndKeepsOldFile) {
    if (RunningAsRoot()) {
        GTEST_SKIP() << "root writes into read-only folders; see OverTheFileSizeLimit";
    }
    const std::string sub = m_folder / "locked";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    const std::string path = sub + "/record.tolv";
    ASSERT_TRUE(WriteUtf8TextFile(path, "old"));
    ASSERT_EQ(chmod(sub.c_str(), 0500), 0);
    EXPECT_FALSE(WriteUtf8TextFile(path, "new"));
    EXPECT_EQ(ReadRawFile(path), kMark + "old");
    EXPECT_EQ(FolderEntries(sub), std::set<std::string>{"record.tolv"});
}

TEST_F(PosixUtf8TextFileTest, WriteOverNonRegularFilesIsRefused) {
    const std::string pipe = m_folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string sub = m_folder / "sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    for (const std::string& path : {pipe, sub, std::string("/dev/null")}) {
        EXPECT_FALSE(WriteUtf8TextFile(path, "text")) << path;
    }
    struct stat info {};
    ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(FolderEntries(m_folder.Path()), (std::set<std::string>{"pipe", "sub"}));
}

// ---- Writing: permissions and links ----

TEST_F(PosixUtf8TextFileTest, NewFileIsPrivateEvenWithOpenUmask) {
    const mode_t old_umask = umask(0);
    const bool written = WriteUtf8TextFile(m_folder / "record.tolv", "text");
    umask(old_umask);
    ASSERT_TRUE(written);
    EXPECT_EQ(ModeOf(m_folder / "record.tolv"), 0600u);
}

struct LinkCase {
    const char* name;
    std::string link_text;  // what the link holds, relative to the temp folder or absolute
    bool absolute;
    bool target_exists;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& test_case) {
    return out << test_case.name;
}

class SymlinkWriteTest : public PosixUtf8TextFileTest,
                         public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SymlinkWriteTest, ReplacesWhatTheLinkPointsTo) {
    const std::string real = m_folder / "real/record.tolv";
    ASSERT_EQ(mkdir((m_folder / "real").c_str(), 0700), 0);
    if (GetParam().target_exists) {
        WriteRawFile(real, "old");
    }
    const std::string link = m_folder / "link.tolv";
    const std::string link_text =
        GetParam().absolute ? m_folder / GetParam().link_text : GetParam().link_text;
    ASSERT_EQ(symlink(link_text.c_str(), link.c_str()), 0);

    ASSERT_TRUE(WriteUtf8TextFile(link, "new"));
    struct stat info {};
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadRawFile(real), kMark + "new");
    EXPECT_EQ(FolderEntries(m_folder / "real"), std::set<std::string>{"record.tolv"});
}

INSTANTIATE_TEST_SUITE_P(Links, SymlinkWriteTest,
                         ::testing::Values(LinkCase{"Absolute", "real/record.tolv", true, true},
                                           LinkCase{"Relative", "real/record.tolv", false, true},
                                           LinkCase{"Dangling", "real/record.tolv", false, false}),
                         CaseName());

TEST_F(PosixUtf8TextFileTest, LinkLoopIsRefused) {
    const std::string a = m_folder / "a";
    const std::string b = m_folder / "b";
    ASSERT_EQ(symlink(b.c_str(), a.c_str()), 0);
    ASSERT_EQ(symlink(a.c_str(), b.c_str()), 0);
    EXPECT_FALSE(WriteUtf8TextFile(a, "text"));
    EXPECT_EQ(FolderEntries(m_folder.Path()), (std::set<std::string>{"a", "b"}));
}

// ---- Writing: which records may be replaced, and what they keep ----

struct WritePermissionCase {
    const char* name;
    mode_t mode;
    bool replaced_for_owner;
    bool replaced_for_root;  // root may write anything that has a write bit at all
};

std::ostream& operator<<(std::ostream& out, const WritePermissionCase& test_case) {
    return out << test_case.name;
}

class WritePermissionTest
    : public PosixUtf8TextFileTest,
      public ::testing::WithParamInterface<std::tuple<StagingFile, WritePermissionCase>> {};

TEST_P(WritePermissionTest, ReplacesOnlyWhatTheUserMayWriteAndKeepsTheMode) {
    const auto& [staging, test_case] = GetParam();
    const std::string path = m_folder / "record.tolv";
    WriteRawFile(path, kMark + "old");
    ASSERT_EQ(chmod(path.c_str(), test_case.mode), 0);
    const bool replaced =
        RunningAsRoot() ? test_case.replaced_for_root : test_case.replaced_for_owner;

    EXPECT_EQ(Save(path, "new", staging), replaced);
    EXPECT_EQ(ModeOf(path), test_case.mode);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadRawFile(path), kMark + (replaced ? "new" : "old"));
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::set<std::string>{"record.tolv"});
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WritePermissionTest,
    ::testing::Combine(kBothStagings,
                       ::testing::Values(WritePermissionCase{"ReadOnlyForAll", 0444, false, false},
                                         WritePermissionCase{"ReadOnlyForOwner", 0400, false,
                                                             false},
                                         WritePermissionCase{"NoBitsAtAll", 0000, false, false},
                                         // Only the owner's bits count for the owner.
                                         WritePermissionCase{"OthersMayWrite", 0466, false, true},
                                         WritePermissionCase{"Private", 0600, true, true},
                                         WritePermissionCase{"Shared", 0644, true, true},
                                         WritePermissionCase{"GroupWritable", 0660, true, true},
                                         WritePermissionCase{"WriteOnly", 0200, true, true})),
    StagedCaseName());

// As root (an administrator's script, say), a record of another user stays theirs.
class OwnerKeptTest : public PosixUtf8TextFileTest,
                      public ::testing::WithParamInterface<StagingFile> {};

TEST_P(OwnerKeptTest, ReplacedFileKeepsOwnerAndGroup) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    const std::string path = m_folder / "record.tolv";
    WriteRawFile(path, kMark + "old");
    ASSERT_EQ(chown(path.c_str(), 4321, 5432), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    ASSERT_TRUE(Save(path, "new", GetParam()));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 5432u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadRawFile(path), kMark + "new");
}

INSTANTIATE_TEST_SUITE_P(Stagings, OwnerKeptTest, kBothStagings, StagingCaseName());

// ---- Writing: every legal file name ----

struct NameLengthCase {
    const char* name;
    std::size_t length;
    bool saves;
};

std::ostream& operator<<(std::ostream& out, const NameLengthCase& test_case) {
    return out << test_case.name;
}

class NameLengthTest
    : public PosixUtf8TextFileTest,
      public ::testing::WithParamInterface<std::tuple<StagingFile, NameLengthCase>> {};

TEST_P(NameLengthTest, SavesEveryNameTheFileSystemTakes) {
    const auto& [staging, test_case] = GetParam();
    const std::string name = std::string(test_case.length - 5, 'n') + ".tolv";
    const std::string path = m_folder / name;
    ASSERT_EQ(Save(path, "text", staging), test_case.saves);
    if (test_case.saves) {
        EXPECT_EQ(ReadRawFile(path), kMark + "text");
        EXPECT_EQ(FolderEntries(m_folder.Path()), std::set<std::string>{name});
    } else {
        EXPECT_TRUE(FolderEntries(m_folder.Path()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, NameLengthTest,
    ::testing::Combine(kBothStagings, ::testing::Values(NameLengthCase{"Short", 6, true},
                                                        NameLengthCase{"Long", 247, true},
                                                        NameLengthCase{"Longer", 248, true},
                                                        NameLengthCase{"Longest", 255, true},
                                                        NameLengthCase{"TooLong", 256, false})),
    StagedCaseName());

// ---- Writing: past the file size limit ----

struct SizeLimitCase {
    const char* name;
    rlim_t limit;
    std::size_t text_size;
    bool saves;
};

std::ostream& operator<<(std::ostream& out, const SizeLimitCase& test_case) {
    return out << test_case.name;
}

class SizeLimitTest : public PosixUtf8TextFileTest,
                      public ::testing::WithParamInterface<std::tuple<StagingFile, SizeLimitCase>> {
};

// The limit holds for root too, and stands in for a disk that fills up mid-write.
TEST_P(SizeLimitTest, OverTheFileSizeLimit) {
    const auto& [staging, test_case] = GetParam();
    const std::string path = m_folder / "record.tolv";
    ASSERT_TRUE(WriteUtf8TextFile(path, "old"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Whatever the test runner inherited, the default would kill the process.
        signal(SIGXFSZ, SIG_DFL);
        PrepareProcessForFileWrites();
        const rlimit limit{test_case.limit, test_case.limit};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(
            static_cast<int>(SaveWithCause(path, std::string(test_case.text_size, 'n'), staging)));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    // Its own cause: the disk is not full, and the user can act on a size limit.
    EXPECT_EQ(static_cast<praxora::FileCause>(WEXITSTATUS(status)),
              test_case.saves ? praxora::FileCause::None : praxora::FileCause::OverSystemSizeLimit);
    EXPECT_EQ(ReadRawFile(path),
              kMark + (test_case.saves ? std::string(test_case.text_size, 'n') : "old"));
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::set<std::string>{"record.tolv"});
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SizeLimitTest,
    ::testing::Combine(kBothStagings,
                       ::testing::Values(SizeLimitCase{"InsideTheText", 4096, 100000, false},
                                         SizeLimitCase{"InsideTheMark", 2, 10, false},
                                         SizeLimitCase{"OneByteShort", 1003, 1001, false},
                                         SizeLimitCase{"ExactlyAtTheLimit", 1003, 1000, true})),
    StagedCaseName());

// ---- Writing: saves killed midway ----

class KilledSaveTest : public PosixUtf8TextFileTest,
                       public ::testing::WithParamInterface<StagingFile> {};

// A child saves two versions of a 2 MB record in turn and is killed at a random moment,
// again and again. The record is always one whole version; whatever is left beside it
// is private while it holds partial data, and the next save removes it once it is old.
TEST_P(KilledSaveTest, LeavesWholeRecordAndNothingThatStays) {
    const StagingFile staging = GetParam();
    const std::string path = m_folder / "record.tolv";
    const std::string versions[] = {std::string(std::size_t{2} << 20, 'a'),
                                    std::string(std::size_t{2} << 20, 'b')};
    ASSERT_TRUE(Save(path, versions[0], staging));
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);  // readable by all, so a leak would show
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(Save(path, versions[1], staging));
    const auto one_save = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);

    std::mt19937 random(7);
    std::uniform_int_distribution<long long> delay(0, one_save.count() * 2 + 1000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int kills = 0;
    for (; kills < 40 && std::chrono::steady_clock::now() < deadline; ++kills) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned turn = 0;; ++turn) {
                Save(path, versions[turn % 2], staging);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string now = ReadRawFile(path);
        ASSERT_TRUE(now == kMark + versions[0] || now == kMark + versions[1])
            << "after kill " << kills << ", " << now.size() << " bytes";
    }

    const std::set<std::string> leftovers = EntriesBeside(m_folder.Path(), "record.tolv");
    for (const std::string& name : leftovers) {
        EXPECT_EQ(name.rfind(praxora::platform::kTempNamePrefix, 0), 0u) << name;
        const std::string leftover = m_folder / name;
        // The record's mode comes only with the whole data, right before the rename.
        if (ModeOf(leftover) != 0600u) {
            EXPECT_EQ(ModeOf(leftover), 0644u) << name;
            EXPECT_EQ(ReadRawFile(leftover).size(), kMark.size() + versions[0].size()) << name;
        }
    }
    if (staging == StagingFile::Automatic) {
        // Only a kill between the link and the rename, two system calls, leaves a name.
        EXPECT_LE(leftovers.size(), static_cast<std::size_t>(kills / 10))
            << leftovers.size() << " of " << kills;
    }

    for (const std::string& name : leftovers) {
        Age(m_folder / name, 120);
    }
    ASSERT_TRUE(Save(path, "after", staging));
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::set<std::string>{"record.tolv"});
}

INSTANTIATE_TEST_SUITE_P(Stagings, KilledSaveTest, kBothStagings, StagingCaseName());

// A kill between the link and the rename can still leave the new file under its
// temporary name; the next save in the folder, whenever it comes, removes it since no
// running save holds it. After each of many kills at random moments, the next save
// leaves nothing beside the record. The named-at-the-kill figure is printed; the
// benchmark bench_killed_saves counts per 1,000 kills.
TEST_F(PosixUtf8TextFileTest, NoTemporaryOutlivesTheNextSaveAfterAKill) {
    const std::string path = m_folder / "record.tolv";
    const std::string versions[] = {std::string(std::size_t{30} * 1024, 'a'),
                                    std::string(std::size_t{30} * 1024, 'b')};
    ASSERT_TRUE(WriteUtf8TextFile(path, versions[0]));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(WriteUtf8TextFile(path, versions[1]));
    const auto one_save = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    std::mt19937 random(11);
    std::uniform_int_distribution<long long> delay(0, one_save.count() * 3 + 300);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int kills = 0;
    int named_at_kill = 0;
    for (; kills < 300 && std::chrono::steady_clock::now() < deadline; ++kills) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned turn = 0;; ++turn) {
                WriteUtf8TextFile(path, versions[turn % 2]);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        named_at_kill += static_cast<int>(EntriesBeside(m_folder.Path(), "record.tolv").size());
        ASSERT_TRUE(WriteUtf8TextFile(path, versions[kills % 2]));
        ASSERT_EQ(EntriesBeside(m_folder.Path(), "record.tolv"), std::set<std::string>{})
            << "after kill " << kills;
    }
    std::printf("%d kills, %d temporaries named at the kill, 0 after the next save\n", kills,
                named_at_kill);
}

// ---- Writing: what the sweep of leftovers removes ----

enum class EntryKind { File, EmptyFile, LockedFile, Folder, Link, SecondName };

struct SweepCase {
    const char* name;
    std::string entry;
    EntryKind kind;
    int age_seconds;
    bool removed;
};

std::ostream& operator<<(std::ostream& out, const SweepCase& test_case) {
    return out << test_case.name;
}

class SweepTest : public PosixUtf8TextFileTest,
                  public ::testing::WithParamInterface<std::tuple<StagingFile, SweepCase>> {};

TEST_P(SweepTest, RemovesOnlyOurOldLeftovers) {
    const auto& [staging, test_case] = GetParam();
    const std::string entry = m_folder / test_case.entry;
    int held = -1;  // a save still running holds its file's lock
    switch (test_case.kind) {
        case EntryKind::File:
            WriteRawFile(entry, "patient data");
            break;
        case EntryKind::EmptyFile:
            WriteRawFile(entry, "");
            break;
        case EntryKind::LockedFile:
            WriteRawFile(entry, "patient data");
            held = open(entry.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(held, LOCK_EX), 0);
            break;
        case EntryKind::Folder:
            ASSERT_EQ(mkdir(entry.c_str(), 0700), 0);
            break;
        case EntryKind::Link:
            ASSERT_EQ(symlink("record.tolv", entry.c_str()), 0);
            break;
        case EntryKind::SecondName:
            WriteRawFile(m_folder / "kept.tolv", "patient data");
            ASSERT_EQ(link((m_folder / "kept.tolv").c_str(), entry.c_str()), 0);
            break;
    }
    Age(entry, test_case.age_seconds);

    ASSERT_TRUE(Save(m_folder / "record.tolv", "text", staging));
    if (held >= 0) {
        close(held);
    }
    EXPECT_EQ(FolderEntries(m_folder.Path()).count(test_case.entry), test_case.removed ? 0u : 1u);
    EXPECT_EQ(ReadRawFile(m_folder / "record.tolv"), kMark + "text");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SweepTest,
    ::testing::Combine(
        kBothStagings,
        ::testing::Values(
            SweepCase{"OldLeftover", ".praxora-Ab3dE9", EntryKind::File, 120, true},
            SweepCase{"JustOverAMinute", ".praxora-Ab3dE9", EntryKind::File, 61, true},
            // Its save has ended: nothing holds its lock.
            SweepCase{"RecentLeftover", ".praxora-Ab3dE9", EntryKind::File, 0, true},
            // Another instance is saving into the same folder right now.
            SweepCase{"RecentLeftoverOfARunningSave", ".praxora-Ab3dE9", EntryKind::LockedFile, 30,
                      false},
            SweepCase{"OldLeftoverStillLocked", ".praxora-Ab3dE9", EntryKind::LockedFile, 120,
                      true},
            // Made a moment ago, perhaps not yet locked.
            SweepCase{"RecentEmptyLeftover", ".praxora-Ab3dE9", EntryKind::EmptyFile, 0, false},
            SweepCase{"ShorterName", ".praxora-Ab3dE", EntryKind::File, 120, false},
            SweepCase{"LongerName", ".praxora-Ab3dE9x", EntryKind::File, 120, false},
            SweepCase{"OtherCharacters", ".praxora-Ab-dE9", EntryKind::File, 120, false},
            SweepCase{"NotHidden", "praxora-Ab3dE9", EntryKind::File, 120, false},
            SweepCase{"OtherProgramsTemp", ".record.tolv.Ab3dE9", EntryKind::File, 120, false},
            SweepCase{"Folder", ".praxora-Ab3dE9", EntryKind::Folder, 120, false},
            SweepCase{"SymbolicLink", ".praxora-Ab3dE9", EntryKind::Link, 120, false},
            SweepCase{"SecondNameOfAFile", ".praxora-Ab3dE9", EntryKind::SecondName, 120, false})),
    StagedCaseName());

}  // namespace
