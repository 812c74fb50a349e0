/*
 * Checks where the per-user data folder, its Patients subfolder and the defaults file path land
 * for each setting of XDG_DATA_HOME and HOME, and that asking for any of them creates the folders
 * with owner-only access. The fixture saves both variables and the working directory in SetUp and
 * restores them in TearDown, so each test may change them through UseBase. A table of
 * environments, where a leading "@" stands for the temp folder, drives one parameterized check.
 * Other tests cover repeated calls, deleted folders, a missing or relative HOME, a user with no
 * home at all, and a base that is a plain file.
 */
#include "storage/data_folders.h"

#include "storage/platform_folders.h"
#include "storage/utf8_text_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

using praxora::GetAppDataFolder;
using praxora::GetDefaultsFilePath;
using praxora::GetPatientsFolder;

namespace {

namespace fs = std::filesystem;

// getenv gives null only for an unset variable, so nullopt and an empty string stay apart, as the
// EmptyDataHome row needs.
std::optional<std::string> GetEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The inverse of GetEnv: nullopt unsets the variable, so TearDown brings back an absent variable
// as absent rather than as empty.
void SetEnv(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, and any failure, such as a missing path, gives false.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Each test sets the environment and the current directory; both are put back after.
class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedDataHome = GetEnv("XDG_DATA_HOME");
        m_savedHome = GetEnv("HOME");
        m_savedCwd = fs::current_path().string();
    }
    void TearDown() override {
        SetEnv("XDG_DATA_HOME", m_savedDataHome);
        SetEnv("HOME", m_savedHome);
        fs::current_path(m_savedCwd);
    }

    void UseBase(const std::optional<std::string>& data_home,
                 const std::optional<std::string>& home) {
        SetEnv("XDG_DATA_HOME", data_home);
        SetEnv("HOME", home);
    }

    TempFolder m_folder;

private:
    std::optional<std::string> m_savedDataHome;
    std::optional<std::string> m_savedHome;
    std::string m_savedCwd;
};

struct BaseCase {
    const char* name;
    std::optional<std::string> data_home;  // "@" stands for the temp folder
    std::optional<std::string> home;
    std::string expected_data_folder;  // below the temp folder
};

std::ostream& operator<<(std::ostream& out, const BaseCase& test_case) {
    return out << test_case.name;
}

class DataFolderBaseTest : public DataFoldersTest,
                           public ::testing::WithParamInterface<BaseCase> {};

std::optional<std::string> InFolder(const std::optional<std::string>& value,
                                    const std::string& folder) {
    // Only a leading '@' is replaced: with folder /tmp/x, "@/data//" becomes "/tmp/x/data//".
    // Nullopt, "" and "data" pass through unchanged, so those rows test an unset, empty and
    // relative variable.
    if (value && !value->empty() && value->front() == '@') {
        return folder + value->substr(1);
    }
    return value;
}

TEST_P(DataFolderBaseTest, DataFolderIsBelowTheBaseAndExists) {
    UseBase(InFolder(GetParam().data_home, m_folder.Path()),
            InFolder(GetParam().home, m_folder.Path()));
    const std::string expected = m_folder.Path() + GetParam().expected_data_folder;

    EXPECT_EQ(GetAppDataFolder(), expected);
    EXPECT_TRUE(IsFolder(expected));
    // Masking with perms::all drops the set-id and sticky bits, so this checks exactly that the
    // owner has read, write and search and that group and others have nothing.
    EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(GetPatientsFolder(), expected + "/Patients");
    EXPECT_TRUE(IsFolder(expected + "/Patients"));
    EXPECT_EQ(GetDefaultsFilePath(), expected + "/clinic-defaults.json");
}

// The trailing-slash row expects the same folder as the plain one, so extra separators must not
// reach the result; the empty and relative rows expect the same place below HOME as the unset one.
INSTANTIATE_TEST_SUITE_P(
    Environments, DataFolderBaseTest,
    ::testing::Values(
        BaseCase{"DataHome", "@/data", "@/home", "/data/Corvane/Praxora"},
        BaseCase{"DataHomeWithTrailingSlashes", "@/data//", "@/home", "/data/Corvane/Praxora"},
        BaseCase{"NoDataHome", std::nullopt, "@/home", "/home/.local/share/Corvane/Praxora"},
        BaseCase{"EmptyDataHome", "", "@/home", "/home/.local/share/Corvane/Praxora"},
        // A relative XDG_DATA_HOME is to be ignored, not taken from the current directory.
        BaseCase{"RelativeDataHome", "data", "@/home", "/home/.local/share/Corvane/Praxora"}),
    CaseName());

TEST_F(DataFoldersTest, DefaultsPathCreatesOnlyTheDataFolder) {
    UseBase(m_folder / "data", std::nullopt);
    const std::string data_folder = m_folder / "data/Corvane/Praxora";
    EXPECT_EQ(GetDefaultsFilePath(), data_folder + "/clinic-defaults.json");
    EXPECT_TRUE(IsFolder(data_folder));
    // The folder is empty, so asking for the defaults path created neither Patients nor the file
    // itself.
    EXPECT_TRUE(fs::is_empty(data_folder));
}

TEST_F(DataFoldersTest, RepeatedCallsChangeNothing) {
    UseBase(m_folder / "data", std::nullopt);
    const std::string first = GetPatientsFolder();
    const std::string marker = first + "/record.tolv";
    // A file placed in the folder shows that the second call neither recreates nor empties a
    // folder that already exists.
    WriteRawFile(marker, "kept");
    EXPECT_EQ(GetPatientsFolder(), first);
    EXPECT_EQ(GetAppDataFolder() + "/Patients", first);
    EXPECT_EQ(ReadRawFile(marker), "kept");
}

TEST_F(DataFoldersTest, DeletedDataFolderComesBackAtNextCall) {
    UseBase(m_folder / "data", std::nullopt);
    const std::string data_folder = GetAppDataFolder();
    for (const auto& call : {&GetAppDataFolder, &GetPatientsFolder, &GetDefaultsFilePath}) {
        // The whole base is removed before each call, so each of the three functions must rebuild
        // the full chain of folders by itself.
        fs::remove_all(m_folder / "data");
        call();
        EXPECT_TRUE(IsFolder(data_folder));
    }
}

// Started without HOME (a service, a cleared environment), or with a relative one.
TEST_F(DataFoldersTest, WithoutHomeInTheEnvironmentTheAccountGivesIt) {
    const passwd* account = getpwuid(geteuid());
    if (account == nullptr || account->pw_dir == nullptr || account->pw_dir[0] != '/') {
        GTEST_SKIP() << "this user has no account entry with a home folder";
    }
    const std::string expected = std::string(account->pw_dir) + "/.local/share";
    // The first value unsets HOME and the second makes it relative. In both cases XDG_DATA_HOME is
    // unset, so the base can only come from the account entry.
    for (const auto& home : {std::optional<std::string>(), std::optional<std::string>("rel")}) {
        UseBase(std::nullopt, home);
        EXPECT_EQ(praxora::platform::PerUserDataBase(), expected);
    }
}

// A user with no home anywhere: nothing goes into the folder the program started in,
// which the old fallback to "." did; saving the defaults fails instead.
TEST_F(DataFoldersTest, WithoutAnyHomeNothingIsStoredInTheCurrentFolder) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can become a user without an account entry";
    }
    uid_t stranger = 54321;
    // The search counts up from 54321 to the first uid without an account entry, so the child has
    // no home from either source.
    while (getpwuid(stranger) != nullptr) {
        ++stranger;
    }
    // The folder is opened to everyone, so a fallback to the current folder would really succeed
    // and the final is_empty would catch it.
    ASSERT_EQ(chmod(m_folder.Path().c_str(), 0777), 0);  // the stranger could write here
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("HOME");
        unsetenv("XDG_DATA_HOME");
        // The group must be set before the user, because the process loses the right to change its
        // group once it drops root. Exit 100 marks a failed setup.
        if (setgid(stranger) != 0 || setuid(stranger) != 0 || chdir(m_folder.Path().c_str()) != 0) {
            _exit(100);
        }
        // Each failure sets its own bit. Status 0 means all three paths came back empty and the
        // write failed; 12 means the defaults path was non-empty and the write succeeded.
        const int failures = (GetAppDataFolder().empty() ? 0 : 1) |
                             (GetPatientsFolder().empty() ? 0 : 2) |
                             (GetDefaultsFilePath().empty() ? 0 : 4) |
                             (praxora::WriteUtf8TextFile(GetDefaultsFilePath(), "{}") ? 8 : 0);
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 data folder, 2 Patients, 4 defaults path, 8 written";
    EXPECT_TRUE(fs::is_empty(m_folder.Path()));
}

// A base that cannot hold folders gives paths all the same; the file operation that
// uses them reports the failure.
TEST_F(DataFoldersTest, UncreatableFolderIsNotAnError) {
    // A regular file in the place of the base makes every folder creation below it fail.
    WriteRawFile(m_folder / "plain", "x");
    UseBase(m_folder / "plain", std::nullopt);
    EXPECT_EQ(GetPatientsFolder(), m_folder / "plain/Corvane/Praxora/Patients");
    EXPECT_EQ(ReadRawFile(m_folder / "plain"), "x");
}

}  // namespace
