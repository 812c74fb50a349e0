// The recovery folder: copies round-trip, belong to the program that made them while it
// runs, and are adopted by exactly one program once their owner has ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "storage/instance_lock.h"
#include "storage/recovery_store.h"
#include "storage/utf8_text_file.h"
#include "temp_folder.h"
#include "tests/support/test_platform.h"

namespace praxora {
namespace {

namespace fs = std::filesystem;

TEST(RecoveryCopyTest, TextRoundTripsAPathWithLineBreaksAndARecordOfAnyBytes) {
    // The path holds a literal %0A next to a real line break and a carriage return, so formatting
    // must keep all three apart; the record is built with an explicit length of 17 so that its NUL
    // byte and the bytes after it survive.
    const RecoveryCopy copy{"/clinic/a%0A\nb\r.tolv", 1765540000123,
                            std::string("{\"x\":\"\n\n\xE2\x80\xA8\0end\"}", 17)};
    RecoveryCopy back;
    // Parsing what formatting produced must give back every field unchanged.
    ASSERT_TRUE(ParseRecoveryCopy(FormatRecoveryCopy(copy), back));
    EXPECT_EQ(back.boundPath, copy.boundPath);
    EXPECT_EQ(back.changedAtMs, copy.changedAtMs);
    EXPECT_EQ(back.record, copy.record);
}

TEST(RecoveryCopyTest, RefusesTextsThatAreNoCopy) {
    RecoveryCopy back;
    // Adjacent literals join, so the last text is one copy with an empty path and a changed time
    // that is not a number; it is refused, as are the empty text, a record file and a header that
    // has no changed line.
    for (const std::string text :
         {"", "{\"format\":\"praxora-tolv-record\"}", "praxora-recovery 1\npath x\n",
          "praxora-recovery 1\npath \n"
          "changed 12a\n\nrecord"}) {
        EXPECT_FALSE(ParseRecoveryCopy(text, back)) << text;
    }
}

TEST(RecoveryStoreTest, CopiesArePrivateAndTheFolderTooAndWritesReplaceWhole) {
    TempFolder temp;
    RecoveryStore store(temp / "Recovery");
    ASSERT_TRUE(store.Open());
    const std::string path = store.NewCopyPath();
    ASSERT_TRUE(store.Write(path, RecoveryCopy{"", 1, "first, longer text"}));
    // The second copy is shorter than the first; reading back exactly its text shows that the file
    // was replaced whole, with no tail of the first copy left.
    ASSERT_TRUE(store.Write(path, RecoveryCopy{"/r.tolv", 2, "second"}));
    RecoveryCopy back;
    ASSERT_TRUE(RecoveryStore::Read(path, back));
    EXPECT_EQ(back.record, "second");
    EXPECT_TRUE(testing::IsPrivateToUser(path));
    EXPECT_TRUE(testing::IsPrivateToUser(store.Folder()));
    // Each call hands out a new path.
    EXPECT_NE(store.NewCopyPath(), path);
}

TEST(RecoveryStoreTest, ACopyIsAdoptedOnlyOnceItsOwnerEndedAndOnlyByOneProgram) {
    TempFolder temp;
    const std::string folder = temp / "Recovery";
    std::string orphan;
    // Held through a pointer so that the owner can end partway through the test.
    auto owner = std::make_unique<RecoveryStore>(folder);
    ASSERT_TRUE(owner->Open());
    orphan = owner->NewCopyPath();
    ASSERT_TRUE(owner->Write(orphan, RecoveryCopy{"/p.tolv", 5, "typed"}));

    RecoveryStore other(folder);
    ASSERT_TRUE(other.Open());
    EXPECT_TRUE(other.AdoptOrphans().empty()) << "its owner still runs";

    owner.reset();  // the owner ends; its copy stays, as after a crash
    ASSERT_TRUE(fs::exists(fs::u8path(orphan)));
    const auto adopted = other.AdoptOrphans();
    ASSERT_EQ(adopted.size(), 1u);
    RecoveryCopy back;
    ASSERT_TRUE(RecoveryStore::Read(adopted[0], back));
    EXPECT_EQ(back.record, "typed");
    EXPECT_EQ(back.boundPath, "/p.tolv");

    // A third program sees nothing, because an adopted copy belongs to the running program that
    // adopted it.
    RecoveryStore third(folder);
    ASSERT_TRUE(third.Open());
    EXPECT_TRUE(third.AdoptOrphans().empty()) << "adopted by a running program";
}

// Copies of an ended program that cannot be read are still listed, so that the user can
// discard them; Read tells why each cannot be restored.
TEST(RecoveryStoreTest, UnreadableCopiesAreListedWithTheirCauseAndGoOnDiscard) {
    TempFolder temp;
    // The block ends the first store at once, leaving the folder with no running owner.
    const std::string folder = temp / "Recovery";
    {
        RecoveryStore first(folder);  // makes the folder
        ASSERT_TRUE(first.Open());
    }
    // Ten bytes past the largest size a text file may have.
    const std::string big(kMaxUtf8TextFileSize + 10, 'x');
    // The three files are named like copies of an owner that has no lock file in the folder, so
    // each counts as an orphan.
    WriteRawFile(folder + "/0123456789abcdef-0.recovery", "no copy at all");
    WriteRawFile(folder + "/0123456789abcdef-1.recovery", big);
    WriteRawFile(folder + "/0123456789abcdef-2.recovery",
                 kMark + FormatRecoveryCopy(RecoveryCopy{"/p.tolv", 7, "typed \xFF"}));

    RecoveryStore store(folder);
    ASSERT_TRUE(store.Open());
    const std::vector<std::string> adopted = store.AdoptOrphans();
    ASSERT_EQ(adopted.size(), 3u);
    std::map<RecoveryReadCause, std::string> by_cause;
    for (const std::string& path : adopted) {
        RecoveryCopy copy;
        std::uint64_t size = 0;
        const RecoveryReadCause cause = RecoveryStore::Read(path, copy, size);
        by_cause[cause] = path;
        // Read reports the file size only for TooLarge; for the other causes the size stays 0.
        EXPECT_EQ(size, cause == RecoveryReadCause::TooLarge ? big.size() : 0u);
        if (cause == RecoveryReadCause::None) {
            EXPECT_EQ(copy.record, "typed " + kReplacement);
        }
    }
    // Three distinct causes among the three files: one None, one NotACopy and one TooLarge.
    ASSERT_EQ(by_cause.size(), 3u);
    EXPECT_EQ(by_cause.count(RecoveryReadCause::NotACopy), 1u);
    EXPECT_EQ(by_cause.count(RecoveryReadCause::TooLarge), 1u);
    for (const std::string& path : adopted) {
        // Remove discards an adopted copy whatever its cause.
        RecoveryStore::Remove(path);
        EXPECT_FALSE(fs::exists(fs::u8path(path)));
    }
}

// Every crash before a copy was kept left an empty lock file; the next start removes those
// of ended programs, and only those.
TEST(RecoveryStoreTest, OpenRemovesTheEmptyLockFilesOfEndedPrograms) {
    TempFolder temp;
    const std::string folder = temp / "Recovery";
    auto running = std::make_unique<RecoveryStore>(folder);
    ASSERT_TRUE(running->Open());
    // Empty lock files of two programs that are not running; the second of them left a copy
    // behind.
    WriteRawFile(folder + "/1111111111111111.lock", "");
    WriteRawFile(folder + "/2222222222222222.lock", "");
    WriteRawFile(folder + "/2222222222222222-0.recovery",
                 FormatRecoveryCopy(RecoveryCopy{"", 1, "kept"}));
    // This file is not empty, so Open does not treat it as an empty leftover lock and leaves it
    // alone.
    WriteRawFile(folder + "/3333333333333333.lock", "not empty: not one of ours");
    const std::set<std::string> before = FolderEntries(folder);

    RecoveryStore store(folder);
    ASSERT_TRUE(store.Open());
    std::set<std::string> expected = before;
    expected.erase("1111111111111111.lock");  // ended, no copies
    std::set<std::string> now = FolderEntries(folder);
    for (const std::string& name : now) {
        if (before.count(name) == 0) {
            expected.insert(name);  // the new store's own lock
        }
    }
    EXPECT_EQ(now, expected);
    EXPECT_EQ(now.size(), before.size());  // one gone, one new

    // The one with a copy goes once the copy is adopted; the running program's stays.
    ASSERT_EQ(store.AdoptOrphans().size(), 1u);
    now = FolderEntries(folder);
    // Adopting the copy also removed the lock of its ended owner.
    EXPECT_EQ(now.count("2222222222222222.lock"), 0u);
    EXPECT_EQ(now.count("3333333333333333.lock"), 1u);
    // Ending the first store only here keeps its lock in place through every check above.
    running.reset();
}

TEST(RecoveryStoreTest, NoFolderKeepsNothing) {
    // An empty folder path: Open fails with NoFolder, and nothing can be written afterwards.
    RecoveryStore store("");
    EXPECT_FALSE(store.Open());
    EXPECT_EQ(store.Problem(), RecoveryFolderProblem::NoFolder);
    // The problem comes with a non-empty sentence to show the user.
    EXPECT_STRNE(RecoveryFolderProblemSentence(store.Problem()), "");
    EXPECT_EQ(store.NewCopyPath(), "");
    EXPECT_FALSE(store.Write("/tmp/x", RecoveryCopy{}));
}

TEST(InstanceLockTest, HeldUntilReleasedAndSeenFromAnotherHandle) {
    TempFolder temp;
    const std::string path = temp / "one.lock";
    // A lock file that does not exist is not held by anyone.
    EXPECT_FALSE(IsLockHeldElsewhere(path)) << "missing file";
    InstanceLock lock;
    ASSERT_TRUE(lock.TryLock(path));
    EXPECT_TRUE(IsLockHeldElsewhere(path));
    InstanceLock second;
    // A second handle in the same process cannot take the lock either, so the lock belongs to a
    // handle, not to a process.
    EXPECT_FALSE(second.TryLock(path));
    lock.Release();
    // After Release the lock is no longer seen as held.
    EXPECT_FALSE(IsLockHeldElsewhere(path));
}

}  // namespace
}  // namespace praxora
