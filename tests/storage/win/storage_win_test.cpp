// What differs on Windows: drive and UNC paths, the read-only attribute, sharing
// violations, security that a save keeps, devices, long paths and the known folder.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/file_cause.h"
#include "storage/paths.h"
#include "storage/platform_files.h"
#include "storage/platform_folders.h"
#include "storage/scratch_folder.h"
#include "storage/utf8_text_file.h"
#include "temp_folder.h"
#include "tests/support/test_platform.h"

namespace praxora {
namespace {

namespace fs = std::filesystem;

// u8path reads the narrow string as UTF-8 rather than the ANSI code page, so non-ASCII paths reach
// the W APIs intact.
std::wstring Wide(const std::string& path) {
    return fs::u8path(path).wstring();
}

struct PathCase {
    const char* path;
    const char* parent;
    const char* name;
};

// A drive root has an empty parent and name. The parent of a file directly under a drive or UNC
// share keeps the root's trailing separator, while deeper parents drop theirs. Forward slashes are
// accepted too.
TEST(WindowsPathsTest, DrivesAndUncRootsAreRoots) {
    const PathCase cases[] = {
        {"C:\\praxora.exe", "C:\\", "praxora.exe"},
        {"C:\\Program Files\\Praxora\\praxora.exe", "C:\\Program Files\\Praxora", "praxora.exe"},
        {"C:\\", "", ""},
        {"C:/Users/doe/record.tolv", "C:/Users/doe", "record.tolv"},
        {"\\\\clinic\\records\\doe.tolv", "\\\\clinic\\records\\", "doe.tolv"},
        {"\\\\clinic\\records\\2026\\doe.tolv", "\\\\clinic\\records\\2026", "doe.tolv"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(RemoveLastComponent(c.path), c.parent) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    }
    // No second separator is added after a root that already ends in one.
    EXPECT_EQ(JoinPath("C:\\", "html"), "C:\\html");
    EXPECT_EQ(WithoutTrailingSeparators("C:\\"), "C:\\");
    // A root keeps its separator; any other path loses every trailing separator, including doubled
    // ones.
    EXPECT_EQ(WithoutTrailingSeparators("C:\\data\\\\"), "C:\\data");
}

// Drive paths get three slashes and forward slashes, with spaces and each UTF-8 byte
// percent-encoded (é is C3 A9, giving %C3%A9). A UNC server becomes the URL host, and each pair
// must convert both ways.
TEST(WindowsPathsTest, FileUrlsOfDriveAndUncPaths) {
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"C:\\a b\\x.tolv", "file:///C:/a%20b/x.tolv"},
        {"C:\\Jos\xC3\xA9\\x.tolv", "file:///C:/Jos%C3%A9/x.tolv"},
        {"\\\\clinic\\records\\x.tolv", "file://clinic/records/x.tolv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileUrlFromPath(c.path), c.url) << c.path;
        EXPECT_EQ(PathFromFileUrl(c.url), c.path) << c.url;
    }
    // A localhost host counts as no host. A relative path has no URL, and an encoded NUL gives no
    // path; both yield an empty string.
    EXPECT_EQ(PathFromFileUrl("file://localhost/C:/x.tolv"), "C:\\x.tolv");
    EXPECT_EQ(FileUrlFromPath("relative\\x.tolv"), "");
    EXPECT_EQ(PathFromFileUrl("file:///C:/x%00.tolv"), "");
}

class WindowsFilesTest : public ::testing::Test {
protected:
    TempFolder m_folder;
};

TEST_F(WindowsFilesTest, ReadOnlyAttributeIsRefusedAndTheFileKept) {
    const std::string path = m_folder / "record.tolv";
    ASSERT_TRUE(WriteUtf8TextFile(path, "old"));
    // Replaces every attribute with read-only; the refused save must leave the old text readable.
    ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(WriteUtf8TextFileWithCause(path, "new"), FileCause::ReadOnly);
    std::string text;
    EXPECT_EQ(ReadUtf8TextFileWithCause(path, text), FileCause::None);
    EXPECT_EQ(text, "old");
}

// Another program writing the file: neither reading nor saving goes ahead.
TEST_F(WindowsFilesTest, FileOpenForWritingElsewhereIsInUse) {
    const std::string path = m_folder / "record.tolv";
    ASSERT_TRUE(WriteUtf8TextFile(path, "old"));
    // This handle shares only reading, so the expected InUse results require the library's own
    // opens to conflict with a writer that is holding the file.
    const HANDLE writer = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    std::string text = "left over";
    EXPECT_EQ(ReadUtf8TextFileWithCause(path, text), FileCause::InUse);
    // A failed read empties the output.
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(WriteUtf8TextFileWithCause(path, "new"), FileCause::InUse);
    CloseHandle(writer);
    // Checked after the writer is closed, so the refused save also changed nothing later.
    EXPECT_EQ(ReadRawFile(path), kMark + "old");
}

// Another program reading it with read sharing: reading here goes ahead.
TEST_F(WindowsFilesTest, FileOpenForReadingElsewhereCanBeRead) {
    const std::string path = m_folder / "record.tolv";
    ASSERT_TRUE(WriteUtf8TextFile(path, "shared"));
    // Sharing reading only, this handle lets the library read as long as it asks for nothing more
    // than read access.
    const HANDLE reader = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::string text;
    EXPECT_EQ(ReadUtf8TextFileWithCause(path, text), FileCause::None);
    EXPECT_EQ(text, "shared");
    CloseHandle(reader);
}

// A record shared with the front desk stays shared after a save; a new one is private.
TEST_F(WindowsFilesTest, SaveKeepsTheReplacedFilesSecurityAndAttributes) {
    const std::string path = m_folder / "record.tolv";
    ASSERT_TRUE(WriteUtf8TextFile(path, "old"));
    // A freshly created record starts out private to the user.
    EXPECT_TRUE(testing::IsPrivateToUser(path));

    PSECURITY_DESCRIPTOR shared = nullptr;
    // Protected list: the system, everyone may read.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;FA;;;SY)(A;;FA;;;OW)(A;;FR;;;WD)", SDDL_REVISION_1, &shared, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(shared, &present, &dacl, &defaulted));
    std::wstring wide = Wide(path);
    // &wide[0] because SetNamedSecurityInfoW takes a non-const wide string.
    ASSERT_EQ(SetNamedSecurityInfoW(&wide[0], SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    // dacl points into the shared descriptor, so it can be freed only after the DACL has been set.
    LocalFree(shared);
    // Hidden is set as well so the save can be checked to keep attributes, not only security.
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_FALSE(testing::IsPrivateToUser(path));

    ASSERT_EQ(WriteUtf8TextFileWithCause(path, "new"), FileCause::None);
    EXPECT_EQ(ReadRawFile(path), kMark + "new");
    EXPECT_FALSE(testing::IsPrivateToUser(path)) << "the read access of everyone was lost";
    EXPECT_NE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(fs::directory_iterator(fs::u8path(m_folder.Path()))->path().filename(),
              fs::path(L"record.tolv"));
}

// Both a folder with a record's name and the NUL device are refused as not regular, for reading,
// writing and CanReadRegularFile.
TEST_F(WindowsFilesTest, FoldersAndDevicesAreNoRecords) {
    const std::string sub = m_folder / "folder.tolv";
    fs::create_directory(fs::u8path(sub));
    std::string text;
    EXPECT_EQ(ReadUtf8TextFileWithCause(sub, text), FileCause::NotRegularFile);
    EXPECT_EQ(WriteUtf8TextFileWithCause(sub, "x"), FileCause::NotRegularFile);
    EXPECT_EQ(ReadUtf8TextFileWithCause("NUL", text), FileCause::NotRegularFile);
    EXPECT_FALSE(CanReadRegularFile("NUL"));
}

TEST_F(WindowsFilesTest, PathsPastTheOldLimitWork) {
    std::string folder = m_folder.Path();
    // Appends 40-character components until the path is at least 300 characters, beyond the
    // classic 260-character limit.
    while (folder.size() < 300) {
        folder = JoinPath(folder, std::string(40, 'f'));
    }
    fs::create_directories(fs::path(L"\\\\?\\" + Wide(folder)));
    const std::string path = JoinPath(folder, "record.tolv");
    ASSERT_EQ(WriteUtf8TextFileWithCause(path, "deep"), FileCause::None);
    std::string text;
    EXPECT_EQ(ReadUtf8TextFileWithCause(path, text), FileCause::None);
    EXPECT_EQ(text, "deep");
}

// What a killed save left: removed by the next save once a minute old, kept before.
TEST_F(WindowsFilesTest, NextSaveSweepsOldLeftoversOnly) {
    // Both names share the leftover pattern. Only the first is back-dated five minutes, so the
    // second is still younger than a minute when the save runs.
    const std::string old_leftover = m_folder / ".praxora-AAAAAA";
    const std::string new_leftover = m_folder / ".praxora-BBBBBB";
    WriteRawFile(old_leftover, "x");
    WriteRawFile(new_leftover, "x");
    fs::last_write_time(fs::u8path(old_leftover),
                        fs::last_write_time(fs::u8path(old_leftover)) - std::chrono::minutes(5));
    ASSERT_TRUE(WriteUtf8TextFile(m_folder / "record.tolv", "x"));
    EXPECT_FALSE(fs::exists(fs::u8path(old_leftover)));
    EXPECT_TRUE(fs::exists(fs::u8path(new_leftover)));
}

TEST(WindowsFoldersTest, WithoutTheOverrideTheBaseIsTheRoamingAppDataFolder) {
    const auto saved = testing::GetEnvironment("PRAXORA_DATA_HOME");
    testing::SetEnvironment("PRAXORA_DATA_HOME", std::nullopt);
    wchar_t* known = nullptr;
    // The known-folder path is allocated by the shell; it is copied as UTF-8 before CoTaskMemFree
    // releases it.
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known), S_OK);
    const std::string expected = fs::path(known).u8string();
    CoTaskMemFree(known);
    EXPECT_EQ(platform::PerUserDataBase(), expected);  // looked at, nothing created
    testing::SetEnvironment("PRAXORA_DATA_HOME", saved);
}

TEST(WindowsScratchFolderTest, IsPrivateAndGoesWithItsFiles) {
    std::string path;
    {
        // The inner block ends the ScratchFolder's life before the check below, and the folder
        // must go even though it still holds a file.
        ScratchFolder folder;
        path = folder.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(testing::IsPrivateToUser(path));
        WriteRawFile(JoinPath(path, "preview.pdf"), "%PDF-1.4");
    }
    EXPECT_FALSE(fs::exists(fs::u8path(path)));
}

}  // namespace
}  // namespace praxora
