// Whether the record on disk is still the one the program read or last wrote.
#include "storage/file_identity.h"
#include "storage/utf8_text_file.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

using praxora::CheckFileIdentity;
using praxora::FileChange;
using praxora::FileIdentity;

namespace {

const std::string kMark = "\xEF\xBB\xBF";
constexpr time_t kWholeSecond = 1700000000;

// Gives the file a time of whole seconds, as a FAT stick or an old share keeps it.
void SetWholeSecond(const std::string& path) {
    const timespec times[2] = {{kWholeSecond, 0}, {kWholeSecond, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Writes in place, over the file's first bytes: same file, same size.
void OverwriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// A file with these bytes takes the name, as another program's atomic save does.
void ReplaceWith(const std::string& path, const std::string& bytes, bool whole_second) {
    const std::string other = path + ".other";
    WriteRawFile(other, bytes);
    if (whole_second) {
        SetWholeSecond(other);
    }
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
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
        IdentityCase{"Deleted", false, [](const std::string& path) { unlink(path.c_str()); },
                     FileChange::Missing},
        IdentityCase{"FolderGone", false,
                     [](const std::string& path) {
                         unlink(path.c_str());
                         rmdir(path.substr(0, path.rfind('/')).c_str());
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
