#pragma once

// Texts only the Windows build has (beside those of host/platform_texts.h).
namespace praxora::texts {

// Shown at start when the Microsoft Edge WebView2 Runtime is not installed; the program
// then ends.
extern const char* const kWebView2RuntimeMissing;

}  // namespace praxora::texts
