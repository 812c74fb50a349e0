#include "host/win/platform_texts_win.h"
#include "host/platform_texts.h"

namespace praxora::texts {

const char* const kLineBreak = "\r\n";

const char* const kEngineUnavailable =
    "Windows could not initialize the browser component required by Praxora.";

// Where the runtime comes from, for whoever installs programs on that computer.
const char* const kWebView2RuntimeMissing =
    "Praxora needs the Microsoft Edge WebView2 Runtime, which is not installed on this "
    "computer.\r\n\r\nInstall the Evergreen WebView2 Runtime from "
    "https://developer.microsoft.com/microsoft-edge/webview2/ (or ask your administrator "
    "to), then start Praxora again.";

// The messages there have always named the installed program file.
std::string ProgramFileName(const std::string& /*executablePath*/) {
    return "Praxora.exe";
}

}  // namespace praxora::texts
