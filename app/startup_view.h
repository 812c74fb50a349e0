#pragma once

#include <string>

#include "app/command_line.h"

namespace praxora {

class CTolvView;
class IHostUi;

// Readies the view before its first update: the start title, and the record file named
// on the command line, which is opened once the page has loaded, exactly as File > Open
// opens a chosen file (a file that cannot be read or that the page refuses leaves a new
// form under the start title). Returns that file's absolute path; empty when none.
std::string PrepareStartupView(CTolvView& view, IHostUi& ui, const CommandLine& commandLine);

}  // namespace praxora
