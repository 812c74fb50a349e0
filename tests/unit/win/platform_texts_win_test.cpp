// The Windows build keeps the texts as users of Windows have always read them.
#include <gtest/gtest.h>

#include <string>

#include "host/host_texts.h"

namespace praxora {
namespace {

TEST(PlatformTextsTest, TextsNameWindowsAndTheProgramFile) {
    EXPECT_STREQ(texts::kEngineUnavailable,
                 "Windows could not initialize the browser component required by Praxora.");
    EXPECT_STREQ(texts::kLineBreak, "\r\n");
    EXPECT_EQ(texts::ProgramFileName("C:\\Tools\\praxora-nightly.exe"), "Praxora.exe");
}

}  // namespace
}  // namespace praxora
