// Path helpers: the rows every system shares, written with its own separator.
#include "storage/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_folder.h"

namespace praxora {
namespace {

// "a/b" with the system's separator.
std::string P(std::string path) {
    // Every '/' is rewritten in place, so the same table rows hold wherever kPathSeparator is
    // another character.
    for (char& c : path) {
        if (c == '/') {
            c = kPathSeparator;
        }
    }
    return path;
}

struct ComponentCase {
    std::string path;
    std::string parent;
    std::string name;
};

TEST(PathsTest, LastComponentAndWhatIsLeft) {
    // A trailing separator gives an empty name and a parent without that separator, and a bare
    // name gives an empty parent.
    const ComponentCase cases[] = {
        {P("folder/record.tolv"), P("folder"), "record.tolv"},
        {P("a/b/c"), P("a/b"), "c"},
        {P("a/b/"), P("a/b"), ""},
        {"record.tolv", "", "record.tolv"},
        {"", "", ""},
    };
    for (const ComponentCase& c : cases) {
        EXPECT_EQ(RemoveLastComponent(c.path), c.parent) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    }
}

TEST(PathsTest, JoinPutsExactlyOneSeparator) {
    EXPECT_EQ(JoinPath("a", "b"), P("a/b"));
    EXPECT_EQ(JoinPath(P("a/"), "b"), P("a/b"));
    // An empty base adds no separator, so the result stays a bare name.
    EXPECT_EQ(JoinPath("", "b"), "b");
    EXPECT_EQ(WithoutTrailingSeparators(P("a/b//")), P("a/b"));
}

TEST(PathsTest, FileUrlRoundTripsAnAbsolutePathWithSpacesAndAccents) {
    TempFolder folder;
    // The name holds two-byte UTF-8 sequences, spaces, '#' and '%', all of which the URL must
    // escape for the round trip to give back the same bytes.
    const std::string path = folder / "Jos\xC3\xA9 M\xC3\xBCller #1 100%.tolv";
    const std::string url = FileUrlFromPath(path);
    ASSERT_EQ(url.rfind("file://", 0), 0u) << url;
    EXPECT_EQ(url.find(' '), std::string::npos) << url;
    EXPECT_EQ(url.find('#'), std::string::npos) << url;
    EXPECT_EQ(PathFromFileUrl(url), path);
    // A URL with another scheme gives an empty path.
    EXPECT_EQ(PathFromFileUrl("https://example.org/x.tolv"), "");
}

TEST(PathsTest, ExecutablePathNamesThisProgram) {
    const std::string path = GetExecutablePath();
    EXPECT_TRUE(PathExists(path)) << path;
    // This is a prefix check, so a suffix on the binary's name still passes.
    EXPECT_EQ(FileNameOf(path).rfind("storage_tests", 0), 0u) << path;
    EXPECT_EQ(MakeAbsolutePath(path), path);
}

}  // namespace
}  // namespace praxora
