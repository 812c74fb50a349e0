/*
 * Counts an argument as a switch when it begins with '-' or '/'; an empty one never is.
 */
#include "app/command_line_switch.h"

namespace praxora {

bool IsCommandLineSwitch(const std::string& argument) {
    return !argument.empty() && (argument[0] == '-' || argument[0] == '/');
}

}  // namespace praxora
