#pragma once

class wxWindow;

namespace praxora::testing {

// Ends the web process of the engine shown in that window, as a crash would.
void EndPageProcess(wxWindow* engineWindow);

}  // namespace praxora::testing
