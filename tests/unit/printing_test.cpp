// Print and preview: the packet is prepared once before each command is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_platform.h"
#include "tests/unit/view_fixture.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
using PrintingTest = ViewFixture;

TEST_F(PrintingTest, PrintPreparesThePacketThenGivesTheCommandEachTime) {
    m_view.Print();
    m_view.Print();
    EXPECT_EQ(m_engine.calls,
              (std::vector<std::string>{kPreparePrint, "print", kPreparePrint, "print"}));
}

TEST_F(PrintingTest, FailingPacketScriptStillPrintsWhatIsDisplayed) {
    m_engine.failingScripts.push_back(kPreparePrint);
    m_view.Print();
    m_view.PrintPreview();
    EXPECT_EQ(m_engine.calls,
              (std::vector<std::string>{kPreparePrint, "print", kPreparePrint, "pdf"}));
    EXPECT_EQ(m_ui.previews.size(), 1u);
    EXPECT_TRUE(m_ui.errors.empty());
}

TEST_F(PrintingTest, PreviewShowsAPrivatePdfThatIsGoneAfterwards) {
    bool checked = false;
    m_ui.whilePreviewOpen = [&](const std::string& pdfPath, const std::function<void()>& print) {
        const fs::path folder = fs::path(pdfPath).parent_path();
        EXPECT_TRUE(IsPrivateToUser(folder.u8string()));
        WriteBytes(pdfPath, "%PDF-1.4");  // what the engine would have written
        // Print... from the preview prepares the packet again and opens the dialog.
        m_engine.calls.clear();
        print();
        EXPECT_EQ(m_engine.calls, (std::vector<std::string>{kPreparePrint, "print"}));
        checked = true;
    };
    m_view.PrintPreview();
    ASSERT_TRUE(checked);
    ASSERT_EQ(m_engine.pdfPaths.size(), 1u);
    EXPECT_EQ(m_ui.previews, m_engine.pdfPaths);
    EXPECT_FALSE(fs::exists(fs::path(m_engine.pdfPaths[0]).parent_path()));
}

TEST_F(PrintingTest, FailedPdfShowsNoPreviewAndLeavesNothing) {
    m_engine.pdfPrintFails = true;
    m_view.PrintPreview();
    EXPECT_TRUE(m_ui.previews.empty());
    ASSERT_EQ(m_engine.pdfPaths.size(), 1u);
    EXPECT_FALSE(fs::exists(fs::path(m_engine.pdfPaths[0]).parent_path()));
}

}  // namespace
}  // namespace praxora::testing
