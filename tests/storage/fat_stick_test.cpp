// Saves on a real FAT file system, through FUSE as a desktop mounts a stick: no modes,
// no owners, no unnamed files, times of whole seconds. Skipped, saying why, where FUSE
// or the tools (fusefat, mkfs.vfat from dosfstools) are missing.
#include "storage/file_identity.h"
#include "storage/utf8_text_file.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string kMark = "\xEF\xBB\xBF";

// The full path of a tool, searched where Debian installs them; empty when absent.
std::string FindTool(const std::string& name) {
    for (const char* folder : {"/usr/bin", "/usr/sbin", "/bin", "/sbin"}) {
        std::string path = std::string(folder) + "/" + name;
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

bool RunCommand(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class FatStickTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string fusefat = FindTool("fusefat");
        const std::string mkfs = FindTool("mkfs.vfat");
        const std::string unmount = FindTool("fusermount");
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            GTEST_SKIP() << "no usable /dev/fuse here";
        }
        if (fusefat.empty() || mkfs.empty() || unmount.empty()) {
            GTEST_SKIP() << "fusefat, mkfs.vfat (dosfstools) or fusermount is not installed";
        }
        const std::string image = m_folder / "stick.img";
        m_mount = m_folder / "stick";
        fs::create_directory(m_mount);
        if (!RunCommand(mkfs + " -C " + image + " 8192")) {
            GTEST_SKIP() << "mkfs.vfat could not make an image";
        }
        if (!RunCommand(fusefat + " -o rw+ " + image + " " + m_mount)) {
            GTEST_SKIP() << "fusefat could not mount the image (no FUSE permission?)";
        }
        m_unmount = unmount + " -u " + m_mount;
    }

    void TearDown() override {
        if (!m_unmount.empty()) {
            // The daemon may still be busy with the last release for a moment.
            for (int attempt = 0; attempt < 50 && !RunCommand(m_unmount); ++attempt) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }

    TempFolder m_folder;
    std::string m_mount;
    std::string m_unmount;
};

TEST_F(FatStickTest, EverySaveWorksAndLeavesOnlyTheRecord) {
    const std::string path = m_mount + "/record.tolv";
    for (const std::string text : {"first", "second", "third"}) {
        ASSERT_EQ(praxora::WriteUtf8TextFileWithCause(path, text), praxora::FileCause::None)
            << text;
        std::string back;
        ASSERT_TRUE(praxora::ReadUtf8TextFile(path, back));
        EXPECT_EQ(back, text);
        EXPECT_EQ(FolderEntries(m_mount), std::set<std::string>{"record.tolv"});
    }
}

// Times of whole seconds (or two): a change within the same second is seen by the hash.
TEST_F(FatStickTest, ChangeWithinTheSameSecondIsSeen) {
    const std::string path = m_mount + "/record.tolv";
    praxora::FileIdentity identity;
    ASSERT_EQ(praxora::WriteUtf8TextFileWithCause(path, "version one", &identity),
              praxora::FileCause::None);
    EXPECT_TRUE(identity.hashed);  // FAT keeps no fractions of a second
    EXPECT_EQ(praxora::CheckFileIdentity(path, identity), praxora::FileChange::Unchanged);

    const std::string same_size = kMark + "VERSION ONE";
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, same_size.data(), same_size.size(), 0),
              static_cast<ssize_t>(same_size.size()));
    close(fd);
    EXPECT_NE(praxora::CheckFileIdentity(path, identity), praxora::FileChange::Unchanged);
}

}  // namespace
