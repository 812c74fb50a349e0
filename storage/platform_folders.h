#pragma once

#include <string>

// What the data folder functions need from the operating system. Implemented once per OS.
namespace praxora::platform {

// The per-user base folder for application data, absolute; empty when there is none,
// never the current directory. An absolute PRAXORA_DATA_HOME in the environment comes
// first on every system: tests and benchmarks use it to keep away from real users'
// folders. Where the base comes from otherwise is the per-OS file's affair.
std::string PerUserDataBase();

// Creates the folder and every missing parent; the folder is readable by the user only
// (it holds patient data). Failures are silent: the file operation that uses the path
// reports them.
void CreateFolderTree(const std::string& path);

}  // namespace praxora::platform
