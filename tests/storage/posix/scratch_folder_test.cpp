/*
 * Tests ScratchFolder and RemoveLeftoverScratchFolders with both environment variables they
 * consult pointed into test folders. The fixture saves XDG_RUNTIME_DIR and TMPDIR, clears the
 * first and points the second at its own temp folder, then restores both in TearDown, so every
 * scratch folder a test makes lands where the test can inspect it. Leftover builds a folder that
 * holds a file, so a check can see whether a sweep removed the folder or kept it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "storage/scratch_folder.h"
#include "tests/storage/temp_folder.h"

namespace praxora {
namespace {

namespace fs = std::filesystem;

// Scratch folders go to $XDG_RUNTIME_DIR, else $TMPDIR: both point into a test folder.
class ScratchFolderTest : public ::testing::Test {
protected:
    // A variable that was unset is saved as an empty string, so TearDown unsets any variable whose
    // saved value is empty, whether it was unset or set to empty before.
    void SetUp() override {
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
            const char* value = getenv(name);
            m_saved.emplace_back(name, value != nullptr ? value : "");
        }
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", m_base.Path().c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
    }
    fs::path Leftover(const std::string& name) {
        fs::path folder = fs::path(m_base.Path()) / name;
        fs::create_directory(folder);
        std::ofstream(folder / "preview.pdf") << "%PDF-1.4 patient data";
        return folder;
    }

    TempFolder m_base;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(ScratchFolderTest, IsPrivateAndGoesWithItsFiles) {
    std::string path;
    {
        const ScratchFolder folder;
        path = folder.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(m_base.Path()));
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        std::ofstream(path + "/preview.pdf") << "%PDF";
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ScratchFolderTest, RuntimeFolderIsPreferred) {
    TempFolder runtime;
    // Set after SetUp cleared it, so this folder is chosen over the TMPDIR set by the fixture.
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    const ScratchFolder folder;
    EXPECT_EQ(fs::path(folder.Path()).parent_path(), fs::path(runtime.Path()));
}

TEST_F(ScratchFolderTest, LeftoversOfEndedProcessesAreRemovedOnly) {
    // A child that has ended gives a pid that no process has now.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    // Each name carries a pid: the child's pid belongs to no process once waitpid has reaped it,
    // while this process's pid is alive. The third folder has another prefix, so its file must
    // stay even though a link with the ended pid in its name leads to it.
    const fs::path ended = Leftover("praxora-scratch-" + std::to_string(child) + "-abcdef");
    const fs::path running = Leftover("praxora-scratch-" + std::to_string(getpid()) + "-abcdef");
    const fs::path unrelated = Leftover("another-program-1-abcdef");
    // Named as an ended process's folder, so only its being a link keeps it.
    fs::create_directory_symlink(
        unrelated,
        fs::path(m_base.Path()) / ("praxora-scratch-" + std::to_string(child) + "-link"));

    RemoveLeftoverScratchFolders();

    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(running / "preview.pdf"));
    EXPECT_TRUE(fs::exists(unrelated / "preview.pdf"));
}

}  // namespace
}  // namespace praxora
