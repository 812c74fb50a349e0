/*
 * Checks ParseCommandLine against a table of argument lists, comparing the file path and the three
 * flags for each. The rows expect the first argument that is not a switch to be the file, later
 * paths and unknown switches to be ignored, an empty argument to give no path, and only the exact
 * switch spellings to set a flag. A separate test expects a --startup-probe= switch to yield its
 * value without being taken as the file.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "tests/support/case_names.h"
#include "tests/support/test_platform.h"

namespace praxora {
namespace {

// developerTools has no default, so every row must give it; rows may omit the two flags that
// follow.
struct CommandLineCase {
    std::vector<std::string> arguments;
    std::optional<std::string> filePath;
    bool developerTools;
    bool showVersion = false;
    bool showHelp = false;
};

// Each argument is bracketed so that an empty argument still shows, as [].
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    for (const auto& argument : c.arguments) {
        *os << '[' << argument << ']';
    }
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, TakesTheFirstPathAndIgnoresTheRest) {
    const CommandLineCase& c = GetParam();
    const CommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_EQ(parsed.filePath, c.filePath);
    EXPECT_EQ(parsed.developerTools, c.developerTools);
    EXPECT_EQ(parsed.showVersion, c.showVersion);
    EXPECT_EQ(parsed.showHelp, c.showHelp);
}

// Each row gives the arguments, the expected path, developerTools, then showVersion and showHelp
// when they are expected true.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(CommandLineCase{{}, std::nullopt, false},
                      CommandLineCase{
                          {testing::kExampleRecordPath}, testing::kExampleRecordPath, false},
                      CommandLineCase{{"relative/visit.tolv"}, "relative/visit.tolv", false},
                      CommandLineCase{{"-x", "a.tolv", "b.tolv", "--print"}, "a.tolv", false},
                      CommandLineCase{{"--unknown", "-p"}, std::nullopt, false},
                      CommandLineCase{{"--developer", "a.tolv"}, "a.tolv", true},
                      CommandLineCase{{""}, std::nullopt, false},
                      CommandLineCase{{"--version"}, std::nullopt, false, true},
                      CommandLineCase{{"a.tolv", "--version"}, "a.tolv", false, true},
                      CommandLineCase{{"--versions", "-version"}, std::nullopt, false},
                      CommandLineCase{{"--help"}, std::nullopt, false, false, true},
                      CommandLineCase{{"-h"}, std::nullopt, false, false, true},
                      CommandLineCase{{"a.tolv", "-h"}, "a.tolv", false, false, true},
                      CommandLineCase{{"--helpme", "-help", "-H"}, std::nullopt, false}),
    [](const ::testing::TestParamInfo<CommandLineCase>& row) {
        // The arguments are joined with a leading space each, so {"--developer", "a.tolv"} becomes
        // " --developer a.tolv", and passed with the row's index to CaseName.
        std::string text;
        for (const std::string& argument : row.param.arguments) {
            text += " " + argument;
        }
        return testing::CaseName(row.index, text);
    });

TEST(CommandLineTest, StartupProbeIsASwitchNotAFile) {
    // The probe's value follows the '=' in the same argument, so the next argument is still taken
    // as the file.
    const CommandLine parsed = ParseCommandLine({"--startup-probe=/tmp/probe", "a.tolv"});
    EXPECT_EQ(parsed.startupProbeFile, "/tmp/probe");
    EXPECT_EQ(parsed.filePath, "a.tolv");
}

}  // namespace
}  // namespace praxora
