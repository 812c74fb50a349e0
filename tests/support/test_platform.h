#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the suites need from the operating system beside the code under test: fresh
// folders, the environment, and whether a folder or file is private to the user.
// Implemented once per OS.
namespace praxora::testing {

// A new, empty folder in the system's temporary folder, its name starting with prefix.
// Aborts the run when none can be made: a test without its own folder could touch a
// user's files.
std::string MakeTempFolder(const std::string& prefix);

std::optional<std::string> GetEnvironment(const char* name);

// Sets the variable, or removes it when value is empty (std::nullopt).
void SetEnvironment(const char* name, const std::optional<std::string>& value);

// Where an installed program lives, as this system writes it, and the file: URL of the
// folder of its form page: "/opt/praxora/praxora" and "file:///opt/praxora/html/" here,
// a folder below "C:\\Program Files" on Windows.
extern const char* const kExampleProgramPath;
extern const char* const kExampleRecordPath;
extern const char* const kExamplePageFolderUrl;

// Environment values under which the system names no folder where the program could
// make its scratch folder. plainFile is a regular file the caller made.
std::vector<std::pair<const char*, std::string>> NoScratchFolderEnvironment(
    const std::string& plainFile);

// True when only the user (and the system itself) may open the file or folder.
bool IsPrivateToUser(const std::string& path);

}  // namespace praxora::testing
