#pragma once

class wxWindow;

namespace praxora {

// The help window: the built-in help page, beside the owner and not modal, so the form stays
// usable while it is open. One at a time: asking again brings it to the front. Close and
// Escape hide it.
void ShowHelpWindow(wxWindow* owner);

// Its name among the windows, for finding it.
inline constexpr const char* kHelpWindowName = "praxora-help";

}  // namespace praxora
