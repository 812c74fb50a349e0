#pragma once

#include <string>

namespace praxora {

// Asked at start, before any window: why the page's engine cannot run on this computer,
// in words for the user, or empty when it can. A runtime the program does not carry
// (WebView2 on Windows) may be missing; the program then says so and ends.
std::string MissingEngineRuntime();

}  // namespace praxora
