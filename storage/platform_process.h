#pragma once

#include <cstdint>
#include <string>

// Who and where the running program is, for the record lock files. Implemented once per
// OS.
namespace praxora::platform {

// The user's login name and the computer's name, as UTF-8; empty when the system does
// not tell.
std::string CurrentUserName();
std::string ComputerName();

std::uint64_t CurrentProcessId();

// Whether a process with that id runs on this computer; true when it cannot be told.
bool IsProcessRunning(std::uint64_t id);

}  // namespace praxora::platform
