#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "storage/paths.h"
#include "tests/storage/temp_folder.h"

namespace {

// What may be named on the command line: an existing regular file only, judged
// without blocking (a FIFO would otherwise wait for a writer).
TEST(ReadableFileTest, OnlyARegularReadableFileIsAccepted) {
    const TempFolder folder;
    std::ofstream(folder / "visit.tolv") << "{}";
    ASSERT_EQ(mkdir((folder / "folder.tolv").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((folder / "fifo.tolv").c_str(), 0600), 0);

    EXPECT_TRUE(praxora::CanReadRegularFile(folder / "visit.tolv"));
    EXPECT_FALSE(praxora::CanReadRegularFile(folder / "missing.tolv"));
    EXPECT_FALSE(praxora::CanReadRegularFile(folder / "folder.tolv"));
    EXPECT_FALSE(praxora::CanReadRegularFile(folder / "fifo.tolv"));
    EXPECT_FALSE(praxora::CanReadRegularFile("/dev/null"));
    EXPECT_FALSE(praxora::CanReadRegularFile(""));
}

}  // namespace
