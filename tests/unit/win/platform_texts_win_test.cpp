// The Windows build keeps the texts as users of Windows have always read them.
#include <gtest/gtest.h>

#include <string>

#include "host/host_texts.h"
#include "host/win/platform_texts_win.h"

namespace praxora {
namespace {

TEST(PlatformTextsTest, TextsNameWindowsAndTheProgramFile) {
    EXPECT_STREQ(texts::kEngineUnavailable,
                 "Windows could not initialize the browser component required by Praxora.");
    EXPECT_STREQ(texts::kLineBreak, "\r\n");
    EXPECT_EQ(texts::ProgramFileName("C:\\Tools\\praxora-nightly.exe"), "Praxora.exe");
}

// The one message a computer without the runtime shows: what to install and from where,
// with line breaks a message box keeps.
TEST(PlatformTextsTest, RuntimeMessageNamesTheRuntimeAndWhereItComesFrom) {
    const std::string message = texts::kWebView2RuntimeMissing;
    EXPECT_NE(message.find("Microsoft Edge WebView2 Runtime"), std::string::npos);
    EXPECT_NE(message.find("https://developer.microsoft.com/microsoft-edge/webview2/"),
              std::string::npos);
    for (std::size_t at = message.find('\n'); at != std::string::npos;
         at = message.find('\n', at + 1)) {
        EXPECT_TRUE(at > 0 && message[at - 1] == '\r') << "bare line feed at " << at;
    }
}

}  // namespace
}  // namespace praxora
