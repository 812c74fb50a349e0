// The recovery folder: copies round-trip, belong to the program that made them while it
// runs, and are adopted by exactly one program once their owner has ended.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "storage/instance_lock.h"
#include "storage/recovery_store.h"
#include "temp_folder.h"

namespace praxora {
namespace {

namespace fs = std::filesystem;

TEST(RecoveryCopyTest, TextRoundTripsAPathWithLineBreaksAndARecordOfAnyBytes) {
    const RecoveryCopy copy{"/clinic/a%0A\nb\r.tolv", 1765540000123,
                            std::string("{\"x\":\"\n\n\xE2\x80\xA8\0end\"}", 17)};
    RecoveryCopy back;
    ASSERT_TRUE(ParseRecoveryCopy(FormatRecoveryCopy(copy), back));
    EXPECT_EQ(back.boundPath, copy.boundPath);
    EXPECT_EQ(back.changedAtMs, copy.changedAtMs);
    EXPECT_EQ(back.record, copy.record);
}

TEST(RecoveryCopyTest, RefusesTextsThatAreNoCopy) {
    RecoveryCopy back;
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
    ASSERT_TRUE(store.Write(path, RecoveryCopy{"/r.tolv", 2, "second"}));
    RecoveryCopy back;
    ASSERT_TRUE(RecoveryStore::Read(path, back));
    EXPECT_EQ(back.record, "second");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(store.Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(store.NewCopyPath(), path);
}

TEST(RecoveryStoreTest, ACopyIsAdoptedOnlyOnceItsOwnerEndedAndOnlyByOneProgram) {
    TempFolder temp;
    const std::string folder = temp / "Recovery";
    std::string orphan;
    auto owner = std::make_unique<RecoveryStore>(folder);
    ASSERT_TRUE(owner->Open());
    orphan = owner->NewCopyPath();
    ASSERT_TRUE(owner->Write(orphan, RecoveryCopy{"/p.tolv", 5, "typed"}));

    RecoveryStore other(folder);
    ASSERT_TRUE(other.Open());
    EXPECT_TRUE(other.AdoptOrphans().empty()) << "its owner still runs";

    owner.reset();  // the owner ends; its copy stays, as after a crash
    ASSERT_TRUE(fs::exists(orphan));
    const auto adopted = other.AdoptOrphans();
    ASSERT_EQ(adopted.size(), 1u);
    RecoveryCopy back;
    ASSERT_TRUE(RecoveryStore::Read(adopted[0], back));
    EXPECT_EQ(back.record, "typed");
    EXPECT_EQ(back.boundPath, "/p.tolv");

    RecoveryStore third(folder);
    ASSERT_TRUE(third.Open());
    EXPECT_TRUE(third.AdoptOrphans().empty()) << "adopted by a running program";
}

TEST(RecoveryStoreTest, NoFolderKeepsNothing) {
    RecoveryStore store("");
    EXPECT_FALSE(store.Open());
    EXPECT_EQ(store.NewCopyPath(), "");
    EXPECT_FALSE(store.Write("/tmp/x", RecoveryCopy{}));
}

TEST(InstanceLockTest, HeldUntilReleasedAndSeenFromAnotherHandle) {
    TempFolder temp;
    const std::string path = temp / "one.lock";
    EXPECT_FALSE(IsLockHeldElsewhere(path)) << "missing file";
    InstanceLock lock;
    ASSERT_TRUE(lock.TryLock(path));
    EXPECT_TRUE(IsLockHeldElsewhere(path));
    InstanceLock second;
    EXPECT_FALSE(second.TryLock(path));
    lock.Release();
    EXPECT_FALSE(IsLockHeldElsewhere(path));
}

}  // namespace
}  // namespace praxora
