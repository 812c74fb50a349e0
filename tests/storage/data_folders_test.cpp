// The data folders on every system, with the base folder given by PRAXORA_DATA_HOME.
#include "storage/data_folders.h"

#include "storage/paths.h"
#include "storage/platform_folders.h"
#include "storage/utf8_text_file.h"

#include "temp_folder.h"
#include "tests/support/test_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

using praxora::GetAppDataFolder;
using praxora::GetDefaultsFilePath;
using praxora::GetPatientsFolder;
using praxora::JoinPath;
using praxora::testing::GetEnvironment;
using praxora::testing::SetEnvironment;

namespace {

namespace fs = std::filesystem;

constexpr char kOverride[] = "PRAXORA_DATA_HOME";

std::string Join(std::string path, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        path = JoinPath(path, name);
    }
    return path;
}

bool IsFolder(const std::string& path) {
    return fs::is_directory(fs::u8path(path));
}

// Each test points the override at its own folder; the earlier value is put back after.
class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = GetEnvironment(kOverride); }
    void TearDown() override { SetEnvironment(kOverride, m_saved); }

    void UseBase(const std::string& base) { SetEnvironment(kOverride, base); }

    TempFolder m_folder;

private:
    std::optional<std::string> m_saved;
};

TEST_F(DataFoldersTest, DataFolderIsBelowTheBasePrivateAndExists) {
    // Trailing separators are dropped; the folders below are the same.
    for (const std::string& base :
         {m_folder / "data", (m_folder / "data") + "/", (m_folder / "data") + "//"}) {
        UseBase(base);
        const std::string expected = Join(m_folder / "data", {"Corvane", "Praxora"});
        EXPECT_EQ(GetAppDataFolder(), expected) << base;
        EXPECT_TRUE(IsFolder(expected));
        EXPECT_TRUE(praxora::testing::IsPrivateToUser(expected));
        EXPECT_EQ(GetPatientsFolder(), JoinPath(expected, "Patients"));
        EXPECT_TRUE(IsFolder(JoinPath(expected, "Patients")));
        EXPECT_EQ(GetDefaultsFilePath(), JoinPath(expected, "clinic-defaults.json"));
    }
}

// A relative base would depend on the folder the program was started in.
TEST_F(DataFoldersTest, RelativeOverrideIsIgnored) {
    UseBase("data");
    const std::string base = praxora::platform::PerUserDataBase();
    EXPECT_NE(base, "data");
    EXPECT_TRUE(base.empty() || fs::u8path(base).is_absolute()) << base;
}

TEST_F(DataFoldersTest, DefaultsPathCreatesOnlyTheDataFolder) {
    UseBase(m_folder / "data");
    const std::string data_folder = Join(m_folder / "data", {"Corvane", "Praxora"});
    EXPECT_EQ(GetDefaultsFilePath(), JoinPath(data_folder, "clinic-defaults.json"));
    EXPECT_TRUE(IsFolder(data_folder));
    EXPECT_TRUE(fs::is_empty(fs::u8path(data_folder)));
}

TEST_F(DataFoldersTest, RepeatedCallsChangeNothing) {
    UseBase(m_folder / "data");
    const std::string first = GetPatientsFolder();
    const std::string marker = JoinPath(first, "record.tolv");
    WriteRawFile(marker, "kept");
    EXPECT_EQ(GetPatientsFolder(), first);
    EXPECT_EQ(JoinPath(GetAppDataFolder(), "Patients"), first);
    EXPECT_EQ(ReadRawFile(marker), "kept");
}

TEST_F(DataFoldersTest, DeletedDataFolderComesBackAtNextCall) {
    UseBase(m_folder / "data");
    const std::string data_folder = GetAppDataFolder();
    for (const auto& call : {&GetAppDataFolder, &GetPatientsFolder, &GetDefaultsFilePath}) {
        fs::remove_all(fs::u8path(m_folder / "data"));
        call();
        EXPECT_TRUE(IsFolder(data_folder));
    }
}

// A base that cannot hold folders gives paths all the same; the file operation that
// uses them reports the failure.
TEST_F(DataFoldersTest, UncreatableFolderIsNotAnError) {
    WriteRawFile(m_folder / "plain", "x");
    UseBase(m_folder / "plain");
    EXPECT_EQ(GetPatientsFolder(), Join(m_folder / "plain", {"Corvane", "Praxora", "Patients"}));
    EXPECT_EQ(ReadRawFile(m_folder / "plain"), "x");
    EXPECT_FALSE(praxora::WriteUtf8TextFile(GetDefaultsFilePath(), "{}"));
}

}  // namespace
