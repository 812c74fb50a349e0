// The Recovery folder must be the user's own: what another user could plant there (a
// link, a copy of theirs) is never followed, read or adopted.
#include "storage/instance_lock.h"
#include "storage/recovery_store.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace praxora {
namespace {

namespace fs = std::filesystem;

// User and group id handed to chown so that a folder or file belongs to a user other than the one
// the test runs as.
constexpr uid_t kNobody = 65534;

// Uses lstat, so for a link it gives the link's own bits, not its target's. A failed lstat is
// reported against the path and yields the bits of a zeroed stat.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// One row of the folder cases. setUp prepares the Recovery path, or leaves it missing, given the
// spare folder beside it. opens and problem are what Open and Problem must report afterwards.
struct FolderCase {
    const char* name;
    void (*setUp)(const std::string& folder, const std::string& elsewhere);
    bool opens;
    RecoveryFolderProblem problem;
};

// Lets gtest name a case by its name in failure messages.
std::ostream& operator<<(std::ostream& out, const FolderCase& test_case) {
    return out << test_case.name;
}

class RecoveryFolderTest : public ::testing::TestWithParam<FolderCase> {
protected:
    TempFolder m_temp;
};

// Each case gets a fresh temp folder. The spare folder is made open to writing so that a store
// following a link could put a copy there; the else branch checks it stayed empty and that a
// refused store hands out no copy path.
TEST_P(RecoveryFolderTest, OnlyTheUsersOwnClosedFolderKeepsCopies) {
    const FolderCase& test_case = GetParam();
    const std::string folder = m_temp / "Recovery";
    const std::string elsewhere = m_temp / "elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0777), 0);
    test_case.setUp(folder, elsewhere);
    RecoveryStore store(folder);
    EXPECT_EQ(store.Open(), test_case.opens);
    EXPECT_EQ(store.Problem(), test_case.problem);
    if (test_case.opens) {
        // A folder of the user's that was open to everyone is accepted, but Open must narrow it to
        // 0700 first.
        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_TRUE(store.Write(store.NewCopyPath(), RecoveryCopy{"", 1, "typed"}));
    } else {
        EXPECT_EQ(store.NewCopyPath(), "");
        EXPECT_TRUE(FolderEntries(elsewhere).empty()) << "nothing written there";
    }
}

// Missing: Open creates the folder. OpenToEveryone: the user's own folder at 0777 is opened.
// AnotherUsers: the same mode, but owned by kNobody, is refused as NotOwned. LinkToAnotherFolder:
// a link is refused as NotOwned even though the folder it leads to is the user's.
INSTANTIATE_TEST_SUITE_P(
    Folders, RecoveryFolderTest,
    ::testing::Values(FolderCase{"Missing", [](const std::string&, const std::string&) {}, true,
                                 RecoveryFolderProblem::None},
                      FolderCase{"OpenToEveryone",
                                 [](const std::string& f, const std::string&) {
                                     // mkdir's mode is cut by the umask, so chmod sets 0777
                                     // exactly.
                                     ASSERT_EQ(mkdir(f.c_str(), 0700), 0);
                                     ASSERT_EQ(chmod(f.c_str(), 0777), 0);
                                 },
                                 true, RecoveryFolderProblem::None},
                      FolderCase{"AnotherUsers",
                                 [](const std::string& f, const std::string&) {
                                     ASSERT_EQ(mkdir(f.c_str(), 0700), 0);
                                     ASSERT_EQ(chmod(f.c_str(), 0777), 0);
                                     ASSERT_EQ(chown(f.c_str(), kNobody, kNobody), 0);
                                 },
                                 false, RecoveryFolderProblem::NotOwned},
                      FolderCase{"LinkToAnotherFolder",
                                 [](const std::string& f, const std::string& elsewhere) {
                                     ASSERT_EQ(symlink(elsewhere.c_str(), f.c_str()), 0);
                                 },
                                 false, RecoveryFolderProblem::NotOwned}),
    CaseName());

// Planted in the folder while it was open to others: a link to another user's copy, a
// copy of another user's naming a system file, and the victim's own orphan. Only the
// orphan is adopted, into a new file of the adopter's; the planted ones stay untouched.
TEST(RecoveryPlantedTest, LinksAndOtherUsersFilesAreNeverAdoptedOrFollowed) {
    TempFolder temp;
    const std::string folder = temp / "Recovery";
    const std::string attacker = temp / "attacker";
    // The folder is made writable by all, and three entries are planted under names shaped like
    // copy files: a link to a copy kept in a second folder, a copy owned by kNobody that binds a
    // system file, and a world-readable orphan of the user's.
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(attacker.c_str(), 0777), 0);
    const std::string bait = attacker + "/bait.recovery";
    WriteRawFile(bait, FormatRecoveryCopy(RecoveryCopy{"/clinic/x.tolv", 9, "bait"}));
    ASSERT_EQ(chmod(bait.c_str(), 0666), 0);
    // Named like any copy file, so only its being a link can keep the store away from it.
    ASSERT_EQ(symlink(bait.c_str(), (folder + "/aaaaaaaaaaaaaaaa-0.recovery").c_str()), 0);
    const std::string planted = folder + "/bbbbbbbbbbbbbbbb-0.recovery";
    WriteRawFile(planted, FormatRecoveryCopy(RecoveryCopy{"/etc/passwd", 9, "root::0:0"}));
    ASSERT_EQ(chown(planted.c_str(), kNobody, kNobody), 0);
    const std::string orphan = folder + "/cccccccccccccccc-0.recovery";
    WriteRawFile(orphan, FormatRecoveryCopy(RecoveryCopy{"/clinic/p.tolv", 5, "typed"}));
    ASSERT_EQ(chmod(orphan.c_str(), 0666), 0);
    // The orphan's inode is taken before Open, so adoption can be shown to create a different
    // file.
    struct stat orphan_info {};
    ASSERT_EQ(stat(orphan.c_str(), &orphan_info), 0);

    RecoveryStore store(folder);
    ASSERT_TRUE(store.Open());
    EXPECT_EQ(ModeOf(folder), 0700u);
    // Of the three planted entries only the orphan qualifies, so exactly one path comes back; it
    // must be a new 0600 file, and the orphan's old name must be gone.
    const std::vector<std::string> adopted = store.AdoptOrphans();
    ASSERT_EQ(adopted.size(), 1u);
    RecoveryCopy copy;
    ASSERT_TRUE(RecoveryStore::Read(adopted[0], copy));
    EXPECT_EQ(copy.boundPath, "/clinic/p.tolv");
    struct stat adopted_info {};
    ASSERT_EQ(lstat(adopted[0].c_str(), &adopted_info), 0);
    EXPECT_NE(adopted_info.st_ino, orphan_info.st_ino) << "written anew, not taken over";
    EXPECT_EQ(adopted_info.st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(fs::u8path(orphan)));

    // Later copies are written into files of the user's, whatever the planted ones lead to.
    ASSERT_TRUE(store.Write(adopted[0], RecoveryCopy{"/clinic/p.tolv", 6, "typed more"}));
    // After one more write, the file behind the link keeps its bytes, and the link and the other
    // user's file are still in place.
    EXPECT_EQ(ReadRawFile(bait), FormatRecoveryCopy(RecoveryCopy{"/clinic/x.tolv", 9, "bait"}));
    EXPECT_TRUE(fs::is_symlink(fs::u8path(folder + "/aaaaaaaaaaaaaaaa-0.recovery")));
    EXPECT_TRUE(fs::exists(fs::u8path(planted)));

    // The three-argument Read reports why a copy is refused; both planted entries come back as
    // Foreign instead of being read.
    std::uint64_t size = 0;
    EXPECT_EQ(RecoveryStore::Read(folder + "/aaaaaaaaaaaaaaaa-0.recovery", copy, size),
              RecoveryReadCause::Foreign);
    EXPECT_EQ(RecoveryStore::Read(planted, copy, size), RecoveryReadCause::Foreign);
}

// A lock file that is a link, or another user's, is not removed as stale.
TEST(RecoveryPlantedTest, StaleLockRemovalTakesOnlyTheUsersOwnEmptyFiles) {
    // A link to the user's own empty file and an empty file owned by kNobody are both refused. The
    // user's own file is refused while an InstanceLock holds it and removed once that lock is
    // released, while the link and the other user's file still exist at the end.
    TempFolder temp;
    const std::string own = temp / "own.lock";
    const std::string theirs = temp / "theirs.lock";
    const std::string link = temp / "link.lock";
    WriteRawFile(own, "");
    WriteRawFile(theirs, "");
    ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(symlink(own.c_str(), link.c_str()), 0);
    EXPECT_FALSE(RemoveStaleLock(link));
    EXPECT_FALSE(RemoveStaleLock(theirs));
    InstanceLock held;
    // Taking the lock on the same path stands for a running program; Release must come before
    // removal can succeed.
    ASSERT_TRUE(held.TryLock(own));
    EXPECT_FALSE(RemoveStaleLock(own)) << "its program runs";
    held.Release();
    EXPECT_TRUE(RemoveStaleLock(own));
    EXPECT_TRUE(fs::is_symlink(fs::u8path(link)));
    EXPECT_TRUE(fs::exists(fs::u8path(theirs)));
}

}  // namespace
}  // namespace praxora
