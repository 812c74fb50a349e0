// The lock file that tells that a record is open in another window or on another
// workstation.
#include "storage/record_lock.h"

#include "storage/platform_process.h"
#include "temp_folder.h"
#include "tests/support/test_platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>

using praxora::FindOtherHolder;
using praxora::RecordHolder;
using praxora::RecordLock;
using praxora::RecordLockPath;

namespace {

namespace fs = std::filesystem;

// Used as the process id of a holder on this computer that the cases expect not to be running, so
// its lock counts as left behind.
constexpr std::uint64_t kNoSuchProcess = 0x7FFFFFF0;
// Written as every lock's since field; the Named cases check that it comes back unchanged, while
// the staleness cases differ only in the file's age, never in this value.
constexpr std::int64_t kSinceMs = 1700000000000;

// A lock file as another program writes it.
std::string LockText(const std::string& user, const std::string& host, std::uint64_t process) {
    // One key and value per line after a header line, each line ending in a newline; the CutShort
    // case relies on that final newline.
    return "praxora-record-lock 1\nuser " + user + "\nhost " + host + "\npid " +
           std::to_string(process) + "\nsince " + std::to_string(kSinceMs) + "\n";
}

// Moves the file's modification time back by the given hours so that staleness can be tested
// without waiting; the since field inside the file stays as written.
void AgeByHours(const std::string& path, int hours) {
    const fs::path file = fs::u8path(path);
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(hours));
}

enum class Expect { Nobody, Named, Unknown };

struct HolderCase {
    const char* name;
    // A function rather than a string, so that the text is built when the test runs and can ask
    // the platform for this computer's name and process.
    std::string (*lockText)();  // null: no lock file
    int ageHours;
    Expect expected;
};

// Lets each parameter print as its case name in failure messages.
std::ostream& operator<<(std::ostream& out, const HolderCase& test_case) {
    return out << test_case.name;
}

class FindOtherHolderTest : public ::testing::TestWithParam<HolderCase> {
protected:
    TempFolder m_folder;
};

TEST_P(FindOtherHolderTest, TellsOnlyOfAnotherLiveHolder) {
    const HolderCase& test_case = GetParam();
    // The record exists in every case, so only the lock file differs between cases.
    const std::string record = m_folder / "Garcia-Maria-1988-03-14.tolv";
    WriteRawFile(record, "record");
    if (test_case.lockText != nullptr) {
        // The lock sits beside the record, named with a leading dot and a .lock suffix, which is
        // the same path RecordLockPath gives in the test below.
        const std::string lock = m_folder / ".Garcia-Maria-1988-03-14.tolv.lock";
        WriteRawFile(lock, test_case.lockText());
        AgeByHours(lock, test_case.ageHours);
    }
    const std::optional<RecordHolder> holder = FindOtherHolder(record);
    switch (test_case.expected) {
        case Expect::Nobody:
            EXPECT_FALSE(holder.has_value());
            break;
        case Expect::Named:
            ASSERT_TRUE(holder.has_value());
            EXPECT_EQ(holder->user, "dr.lee");
            EXPECT_EQ(holder->host, "ws-reception");
            EXPECT_EQ(holder->sinceMs, kSinceMs);
            break;
        // A lock that cannot be read still stops the user: a holder is reported, but with no name
        // or workstation to show.
        case Expect::Unknown:
            ASSERT_TRUE(holder.has_value());
            EXPECT_EQ(holder->user, "");
            EXPECT_EQ(holder->host, "");
            break;
    }
}

// The ages of 11 and 13 hours bracket the point where another workstation's lock stops counting:
// at 11 it still names its holder, at 13 it is ignored, and that holds for an unreadable lock too.
INSTANTIATE_TEST_SUITE_P(
    Holders, FindOtherHolderTest,
    ::testing::Values(
        HolderCase{"NoLockFile", nullptr, 0, Expect::Nobody},
        HolderCase{"OwnProcess",
                   [] {
                       // This computer and this process, so the lock is our own, and our own lock
                       // is not reported as another's.
                       return LockText("me", praxora::platform::ComputerName(),
                                       praxora::platform::CurrentProcessId());
                   },
                   0, Expect::Nobody},
        // Whether it still runs cannot be told from here.
        HolderCase{"OtherWorkstation", [] { return LockText("dr.lee", "ws-reception", 4242); }, 0,
                   Expect::Named},
        HolderCase{"OtherWorkstationElevenHoursAgo",
                   [] { return LockText("dr.lee", "ws-reception", 4242); }, 11, Expect::Named},
        HolderCase{"EndedProcessHere",
                   [] { return LockText("me", praxora::platform::ComputerName(), kNoSuchProcess); },
                   0, Expect::Nobody},
        HolderCase{"StaleFromOtherWorkstation",
                   [] { return LockText("dr.lee", "ws-reception", 4242); }, 13, Expect::Nobody},
        HolderCase{"Malformed", [] { return std::string("not a lock\n"); }, 0, Expect::Unknown},
        HolderCase{"Empty", [] { return std::string(); }, 0, Expect::Unknown},
        HolderCase{"CutShort",
                   [] {
                       // Dropping the last three characters cuts the final digits and the newline
                       // off the since line; a file cut short reads as unknown, not as named.
                       const std::string text = LockText("dr.lee", "ws-reception", 4242);
                       return text.substr(0, text.size() - 3);
                   },
                   0, Expect::Unknown},
        HolderCase{"MalformedAndStale", [] { return std::string("not a lock\n"); }, 13,
                   Expect::Nobody}),
    CaseName());

class RecordLockTest : public ::testing::Test {
protected:
    TempFolder m_folder;
    std::string m_record = m_folder / "Garcia-Maria-1988-03-14.tolv";
    std::string m_lock = m_folder / ".Garcia-Maria-1988-03-14.tolv.lock";
};

TEST_F(RecordLockTest, TakeWritesWhoAndWhereAndReleaseRemovesIt) {
    // The lock path comes from the record path alone, so it can be checked before the record
    // exists.
    EXPECT_EQ(RecordLockPath(m_record), m_lock);
    WriteRawFile(m_record, "Maria Garcia, born 1988-03-14");
    {
        RecordLock lock;
        ASSERT_TRUE(lock.Take(m_record));
        EXPECT_TRUE(lock.IsHeld());
        // The lock must be readable only by the user who took it.
        EXPECT_TRUE(praxora::testing::IsPrivateToUser(m_lock));
        const std::string text = ReadRawFile(m_lock);
        EXPECT_NE(text.find("user " + praxora::platform::CurrentUserName() + "\n"),
                  std::string::npos);
        EXPECT_NE(text.find("host " + praxora::platform::ComputerName() + "\n"), std::string::npos);
        EXPECT_NE(text.find("pid " + std::to_string(praxora::platform::CurrentProcessId())),
                  std::string::npos);
        // None of the record's content may appear in the lock.
        EXPECT_EQ(text.find("Garcia"), std::string::npos);
        EXPECT_FALSE(FindOtherHolder(m_record).has_value());  // our own
        // Only the record, its lock and nothing left of writing it.
        EXPECT_EQ(FolderEntries(m_folder.Path()),
                  (std::set<std::string>{".Garcia-Maria-1988-03-14.tolv.lock",
                                         "Garcia-Maria-1988-03-14.tolv"}));
        lock.Release();
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_FALSE(fs::exists(fs::u8path(m_lock)));

        // Taking the lock again after Release works; this second lock is left for the destructor
        // to remove when the block ends.
        ASSERT_TRUE(lock.Take(m_record));
    }
    EXPECT_FALSE(fs::exists(fs::u8path(m_lock))) << "the destructor releases";
}

// Another workstation opened the record after us and wrote its own lock: ours going
// must not take theirs away.
TEST_F(RecordLockTest, ReleaseLeavesALockThatIsNoLongerOurs) {
    RecordLock lock;
    ASSERT_TRUE(lock.Take(m_record));
    const std::string theirs = LockText("dr.lee", "ws-reception", 4242);
    // Overwrites our lock as another workstation would when it opens the record after us.
    WriteRawFile(m_lock, theirs);
    // Release must leave a lock that now names someone else: its text stays byte for byte and that
    // holder is still found.
    lock.Release();
    EXPECT_EQ(ReadRawFile(m_lock), theirs);
    ASSERT_TRUE(FindOtherHolder(m_record).has_value());
    EXPECT_EQ(FindOtherHolder(m_record)->host, "ws-reception");
}

TEST_F(RecordLockTest, TakingOverAnotherLockAndFailingToWriteOne) {
    // Another workstation's lock is already in place; Take replaces it rather than refusing, and
    // afterwards no other holder is found.
    WriteRawFile(m_lock, LockText("dr.lee", "ws-reception", 4242));
    RecordLock lock;
    ASSERT_TRUE(lock.Take(m_record));  // the user chose to open it anyway
    EXPECT_FALSE(FindOtherHolder(m_record).has_value());

    RecordLock nowhere;
    // The record's folder does not exist, so no lock can be written: Take returns false and the
    // lock is not held.
    EXPECT_FALSE(nowhere.Take(m_folder / "missing/record.tolv"));
    EXPECT_FALSE(nowhere.IsHeld());
}

}  // namespace
