// Whether the record on disk is still the one the program read or last wrote.
#include "storage/file_identity.h"
#include "storage/utf8_text_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <thread>

using praxora::CheckFileIdentity;
using praxora::FileChange;
using praxora::FileIdentity;

namespace {

namespace fs = std::filesystem;

const std::string kMark = "\xEF\xBB\xBF";

// Gives the file a time of whole seconds, as a FAT stick or an old share keeps it. The
// library's clock counts whole seconds from its epoch, so whole seconds stay whole.
void SetWholeSecond(const std::string& path) {
    const auto whole = std::chrono::time_point_cast<std::chrono::seconds>(
        fs::last_write_time(fs::u8path(path)) - std::chrono::hours(24 * 365));
    std::error_code error;
    fs::last_write_time(fs::u8path(path), whole, error);
    ASSERT_FALSE(error) << error.message();
}

// Writes in place, over the file's first bytes: same file, same size.
void OverwriteInPlace(const std::string& path, const std::string& bytes) {
    std::fstream file(fs::u8path(path), std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(file.is_open());
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    ASSERT_FALSE(file.fail());
}

// A file with these bytes takes the name, as another program's atomic save does.
void ReplaceWith(const std::string& path, const std::string& bytes, bool whole_second) {
    const std::string other = path + ".other";
    WriteRawFile(other, bytes);
    if (whole_second) {
        SetWholeSecond(other);
    }
    std::error_code error;
    fs::rename(fs::u8path(other), fs::u8path(path), error);
    ASSERT_FALSE(error) << error.message();
}

// File times come from a clock that ticks every few milliseconds; a change right after
// the capture could keep the time. Another workstation is never that quick.
void LetTheClockTick() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

struct IdentityCase {
    const char* name;
    bool coarse;  // the file system keeps whole seconds
    void (*change)(const std::string& path);
    FileChange expected;
};

std::ostream& operator<<(std::ostream& out, const IdentityCase& test_case) {
    return out << test_case.name;
}

class FileIdentityTest : public ::testing::TestWithParam<IdentityCase> {
protected:
    TempFolder m_folder;
};

// The record holds "version one"; the identity is captured as an open captures it.
TEST_P(FileIdentityTest, TellsWhatHappenedToTheFile) {
    const IdentityCase& test_case = GetParam();
    const std::string path = m_folder / "record.tolv";
    FileIdentity identity;
    ASSERT_TRUE(praxora::WriteUtf8TextFile(path, "version one"));
    if (test_case.coarse) {
        SetWholeSecond(path);
    }
    std::string text;
    ASSERT_EQ(praxora::ReadUtf8TextFileWithCause(path, text, &identity), praxora::FileCause::None);
    ASSERT_TRUE(identity.known);
    EXPECT_EQ(identity.hashed, test_case.coarse);

    LetTheClockTick();
    test_case.change(path);
    EXPECT_EQ(CheckFileIdentity(path, identity), test_case.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileIdentityTest,
    ::testing::Values(
        IdentityCase{"Unchanged", false, [](const std::string&) {}, FileChange::Unchanged},
        IdentityCase{
            "Appended", false,
            [](const std::string& path) { WriteRawFile(path, ReadRawFile(path) + " and more"); },
            FileChange::Changed},
        IdentityCase{"SameSizeInPlace", false,
                     [](const std::string& path) { OverwriteInPlace(path, kMark + "VERSION"); },
                     FileChange::Changed},
        IdentityCase{"SavedByAnotherProgram", false,
                     [](const std::string& path) {
                         ASSERT_TRUE(praxora::WriteUtf8TextFile(path, "version two"));
                     },
                     FileChange::Replaced},
        IdentityCase{"Deleted", false,
                     [](const std::string& path) { fs::remove(fs::u8path(path)); },
                     FileChange::Missing},
        IdentityCase{"FolderGone", false,
                     [](const std::string& path) {
                         fs::remove(fs::u8path(path));
                         fs::remove(fs::u8path(path).parent_path());
                     },
                     FileChange::Missing},
        IdentityCase{"CoarseUnchanged", true, [](const std::string&) {}, FileChange::Unchanged},
        // Size and whole-second time stay; only the hash sees it.
        IdentityCase{"CoarseSameSecondSameSize", true,
                     [](const std::string& path) {
                         OverwriteInPlace(path, kMark + "VERSION");
                         SetWholeSecond(path);
                     },
                     FileChange::Changed},
        IdentityCase{
            "CoarseReplacedSameSecondSameSize", true,
            [](const std::string& path) { ReplaceWith(path, kMark + "version two", true); },
            FileChange::Replaced},
        // A share or a re-plugged stick numbers the same, untouched file anew.
        IdentityCase{"CoarseRenumberedOnly", true,
                     [](const std::string& path) { ReplaceWith(path, ReadRawFile(path), true); },
                     FileChange::Unchanged}),
    CaseName());

// The same changes met by a save that passes the identity it knew: only an unchanged
// file is replaced; otherwise the file stays as the change left it, and nothing of the
// save is left beside it.
TEST_P(FileIdentityTest, ASaveExpectingTheKnownFileReplacesOnlyThatFile) {
    const IdentityCase& test_case = GetParam();
    const std::string path = m_folder / "record.tolv";
    ASSERT_TRUE(praxora::WriteUtf8TextFile(path, "version one"));
    if (test_case.coarse) {
        SetWholeSecond(path);
    }
    FileIdentity identity;
    std::string text;
    ASSERT_EQ(praxora::ReadUtf8TextFileWithCause(path, text, &identity), praxora::FileCause::None);
    LetTheClockTick();
    test_case.change(path);
    const bool folder_left = fs::exists(fs::u8path(m_folder.Path()));
    const std::set<std::string> entries =
        folder_left ? FolderEntries(m_folder.Path()) : std::set<std::string>{};
    const std::string before = fs::exists(fs::u8path(path)) ? ReadRawFile(path) : "(none)";

    // The same object for both, as the record commands keep one.
    const praxora::FileCause cause =
        praxora::WriteUtf8TextFileWithCause(path, "mine", &identity, &identity);
    if (test_case.expected == FileChange::Unchanged) {
        ASSERT_EQ(cause, praxora::FileCause::None);
        EXPECT_EQ(ReadRawFile(path), kMark + "mine");
        EXPECT_EQ(CheckFileIdentity(path, identity), FileChange::Unchanged);
        return;
    }
    EXPECT_EQ(cause, folder_left ? praxora::FileCause::ChangedOnDisk : praxora::FileCause::Missing);
    EXPECT_EQ(fs::exists(fs::u8path(path)) ? ReadRawFile(path) : "(none)", before);
    if (folder_left) {
        EXPECT_EQ(FolderEntries(m_folder.Path()), entries);
    }
}

// A record not yet on disk expects no file: one that appeared meanwhile is not replaced.
TEST(ExpectedIdentityTest, ANewRecordDoesNotReplaceAFileThatAppeared) {
    const TempFolder folder;
    const std::string path = folder / "record.tolv";
    FileIdentity none;
    ASSERT_EQ(praxora::WriteUtf8TextFileWithCause(folder / "new.tolv", "mine", nullptr, &none),
              praxora::FileCause::None);
    WriteRawFile(path, kMark + "theirs");
    EXPECT_EQ(praxora::WriteUtf8TextFileWithCause(path, "mine", nullptr, &none),
              praxora::FileCause::ChangedOnDisk);
    EXPECT_EQ(ReadRawFile(path), kMark + "theirs");
    EXPECT_EQ(FolderEntries(folder.Path()), (std::set<std::string>{"new.tolv", "record.tolv"}));
}

TEST(FileIdentityCaptureTest, WriteAndReadCaptureTheSameIdentity) {
    const TempFolder folder;
    const std::string path = folder / "record.tolv";
    FileIdentity written;
    ASSERT_EQ(praxora::WriteUtf8TextFileWithCause(path, "text", &written),
              praxora::FileCause::None);
    EXPECT_EQ(CheckFileIdentity(path, written), FileChange::Unchanged);

    FileIdentity read;
    std::string text;
    ASSERT_EQ(praxora::ReadUtf8TextFileWithCause(path, text, &read), praxora::FileCause::None);
    EXPECT_TRUE(read.known && written.known);
    EXPECT_EQ(read.device, written.device);
    EXPECT_EQ(read.inode, written.inode);
    EXPECT_EQ(read.size, kMark.size() + text.size());
    EXPECT_EQ(read.size, written.size);
    EXPECT_EQ(read.modifiedSeconds, written.modifiedSeconds);
    EXPECT_EQ(read.modifiedNanoseconds, written.modifiedNanoseconds);
}

TEST(FileIdentityCaptureTest, NothingCapturedMeansChangedAndAFailedReadCapturesNothing) {
    const TempFolder folder;
    const std::string path = folder / "record.tolv";
    WriteRawFile(path, kMark + "text");
    EXPECT_EQ(CheckFileIdentity(path, FileIdentity{}), FileChange::Changed);

    FileIdentity read;
    read.known = true;
    std::string text;
    EXPECT_EQ(praxora::ReadUtf8TextFileWithCause(folder / "missing.tolv", text, &read),
              praxora::FileCause::Missing);
    EXPECT_FALSE(read.known);
}

}  // namespace
