#include "app/command_line_switch.h"

namespace praxora {

bool IsCommandLineSwitch(const std::string& argument) {
    // "/" starts every absolute path here, so only "-" marks a switch.
    return !argument.empty() && argument[0] == '-';
}

}  // namespace praxora
