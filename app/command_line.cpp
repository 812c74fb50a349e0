/*
 * Each argument is tested in order against the exact switches, then the probe prefix, and only
 * then against the platform's switch rule; the first remaining non-empty argument becomes the file
 * and later ones are dropped. A later --startup-probe= replaces an earlier one.
 */
#include "app/command_line.h"

#include "app/command_line_switch.h"

namespace praxora {

namespace {

constexpr const char* kDeveloperSwitch = "--developer";
constexpr const char* kProbeSwitch = "--startup-probe=";
constexpr const char* kVersionSwitch = "--version";
constexpr const char* kHelpSwitch = "--help";
constexpr const char* kShortHelpSwitch = "-h";

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine commandLine;
    for (const std::string& argument : arguments) {
        if (argument == kDeveloperSwitch) {
            commandLine.developerTools = true;
        } else if (argument == kVersionSwitch) {
            commandLine.showVersion = true;
        } else if (argument == kHelpSwitch || argument == kShortHelpSwitch) {
            commandLine.showHelp = true;
        } else if (StartsWith(argument, kProbeSwitch)) {
            // Whatever follows the '=', so --startup-probe= alone gives an empty name.
            commandLine.startupProbeFile = argument.substr(std::string(kProbeSwitch).size());
        } else if (!IsCommandLineSwitch(argument) && !commandLine.filePath && !argument.empty()) {
            commandLine.filePath = argument;
        }
    }
    return commandLine;
}

}  // namespace praxora
