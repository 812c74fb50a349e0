/*
 * Tests the window-title helpers: RecordTitle puts the record file's name after "Praxora - " and
 * gives just "Praxora" for an empty path, and StartupTitle is fixed text.
 */
#include <gtest/gtest.h>

#include "host/window_title.h"
#include "tests/support/case_names.h"

namespace praxora {
namespace {

struct TitleCase {
    const char* path;
    const char* recordTitle;
};

// The path is printed in quotes so that the empty path still shows up as "".
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class WindowTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitleTest, FollowsTheFileName) {
    const TitleCase& c = GetParam();
    // For example, "/home/clinic/Records/visit-0412.tolv" gives "Praxora - visit-0412.tolv": the
    // folders are dropped and the extension is kept.
    EXPECT_EQ(RecordTitle(c.path), c.recordTitle);
}

INSTANTIATE_TEST_SUITE_P(Titles, WindowTitleTest,
                         ::testing::Values(TitleCase{"", "Praxora"},
                                           TitleCase{"/home/clinic/Records/visit-0412.tolv",
                                                     "Praxora - visit-0412.tolv"},
                                           TitleCase{"visit.json", "Praxora - visit.json"},
                                           TitleCase{"/srv/Überweisung 3.tolv",
                                                     "Praxora - Überweisung 3.tolv"}),
                         testing::NamedBy(&TitleCase::path));

// Before a record is open the title names the program and the kind of file it keeps.
TEST(StartupTitleTest, NamesNoFile) {
    EXPECT_EQ(StartupTitle(), "Praxora - Tolv Patient Files");
}

}  // namespace
}  // namespace praxora
