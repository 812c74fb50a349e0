// What only POSIX systems can show of the record lock file: another live process on
// this computer, and a link planted where the lock file goes.
#include "storage/platform_process.h"
#include "storage/record_lock.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(RecordLockPosixTest, ALiveProcessOfThisComputerHoldsIt) {
    const TempFolder folder;
    const std::string record = folder / "record.tolv";
    // The test runner that started this suite is alive, and not this process.
    WriteRawFile(praxora::RecordLockPath(record), "praxora-record-lock 1\nuser me\nhost " +
                                                      praxora::platform::ComputerName() + "\npid " +
                                                      std::to_string(getppid()) + "\nsince 1\n");
    const auto holder = praxora::FindOtherHolder(record);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->user, "me");
}

// A link planted at the lock file's name is replaced, and what it pointed to is untouched.
TEST(RecordLockPosixTest, ALinkAtTheLockNameIsReplacedNotFollowed) {
    const TempFolder folder;
    const std::string record = folder / "record.tolv";
    const std::string other = folder / "other.tolv";
    WriteRawFile(other, "another patient");
    fs::create_symlink(fs::u8path(other), fs::u8path(praxora::RecordLockPath(record)));
    praxora::RecordLock lock;
    ASSERT_TRUE(lock.Take(record));
    EXPECT_EQ(ReadRawFile(other), "another patient");
    struct stat info {};
    ASSERT_EQ(lstat(praxora::RecordLockPath(record).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
