#pragma once

#include <optional>
#include <string>
#include <vector>

namespace praxora {

struct CommandLine {
    // The first argument that is not a switch: a record file, opened into the form
    // once the page has loaded.
    std::optional<std::string> filePath;
    // --developer: web inspector and the engine's context menu.
    bool developerTools = false;
    // --startup-probe=FILE: write the moment the page completed to FILE (benchmarks).
    std::optional<std::string> startupProbeFile;
    // --version: print the program's version and end, without a window.
    bool showVersion = false;
    // --help or -h: print the usage and end, without a window.
    bool showHelp = false;
};

// Parses the arguments after the program's name. Switches begin with "-" or "/";
// unknown switches and arguments after the file are ignored. A lone "/" or a path
// that begins with "/" is a path on systems where "/" is the root.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace praxora
