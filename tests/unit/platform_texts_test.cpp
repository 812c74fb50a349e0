// This build's texts speak of this platform: a text written for another one (its program
// file's name, its system's name) would tell the user something untrue.
#include <gtest/gtest.h>

#include <string>

#include "app/app_texts.h"
#include "host/host_texts.h"

namespace praxora {
namespace {

TEST(PlatformTextsTest, UserTextsNameNoOtherPlatform) {
    for (const char* text : {texts::kMissingPageFormat, texts::kEngineUnavailable, texts::kUsage,
                             texts::kAboutFormat}) {
        const std::string message = text;
        EXPECT_EQ(message.find("Windows"), std::string::npos) << message;
        EXPECT_EQ(message.find(".exe"), std::string::npos) << message;
    }
    EXPECT_STREQ(texts::kLineBreak, "\n");
}

TEST(PlatformTextsTest, StartupFailureSaysTheWebEngineCouldNotStart) {
    EXPECT_STREQ(texts::kEngineUnavailable,
                 "The system could not initialize the web engine required by Praxora.");
}

}  // namespace
}  // namespace praxora
