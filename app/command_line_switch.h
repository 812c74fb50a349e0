#pragma once

#include <string>

namespace praxora {

// True when a command-line argument is a switch rather than a file. What marks a
// switch is the platform's own convention (posix/ and win/ define it).
bool IsCommandLineSwitch(const std::string& argument);

}  // namespace praxora
