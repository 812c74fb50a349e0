// The view in its window with the real engine: the page from the build tree loads,
// a missing page is reported once, command links reach the view from any frame.
#include <wx/frame.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/tolv_view_window.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/fake_host_ui.h"
#include "tests/support/link_forms.h"
#include "tests/support/window_gone.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;

class ViewWindowTest : public ::testing::Test {
protected:
    void Open(const std::string& executablePath) {
        m_frame = new wxFrame(nullptr, wxID_ANY, "view test");
        m_window = new CTolvViewWindow(m_frame, m_ui, EngineOptions{},
                                       CTolvView::Options{executablePath, std::nullopt});
        ASSERT_TRUE(m_window->IsReady());
        m_window->View().SetDocumentCompleteListener(
            [this](const std::string& url) { m_completedUrls.push_back(url); });
        m_frame->Show();
    }
    void TearDown() override {
        if (m_frame != nullptr) {
            DestroyAndWait(m_frame);
        }
    }

    FakeHostUi m_ui;
    wxFrame* m_frame = nullptr;
    CTolvViewWindow* m_window = nullptr;
    std::vector<std::string> m_completedUrls;
};

TEST_F(ViewWindowTest, FormPageFromTheBuildTreeLoadsAndCompletes) {
    Open(std::string(PRAXORA_BIN_DIR) + "/praxora");
    // Before the page is asked for there is no document: the bridge fails at once.
    EXPECT_FALSE(m_window->View().RunScript("newRecord();"));
    EXPECT_EQ(m_window->Engine().WriteBuffer("x"), BufferAccess::NoDocument);

    m_window->View().OnInitialUpdate();
    ASSERT_TRUE(RunLoopUntil([&] { return !m_completedUrls.empty(); }, 15s));
    EXPECT_TRUE(m_ui.errors.empty());
    const std::string tail = "/html/tolv.html";
    ASSERT_GE(m_completedUrls[0].size(), tail.size());
    EXPECT_EQ(m_completedUrls[0].substr(m_completedUrls[0].size() - tail.size()), tail);
    // The page meets the contract: its buffer is a textarea and its functions run.
    EXPECT_EQ(m_window->Engine().WriteBuffer("x"), BufferAccess::Done);
    EXPECT_TRUE(m_window->View().RunScript("newRecord();"));
}

TEST_F(ViewWindowTest, MissingPageGivesOneMessageAndNoNavigation) {
    const fs::path folder = fs::temp_directory_path() / "praxora-no-page";
    fs::create_directories(folder);
    Open((folder / "praxora").string());
    m_window->View().OnInitialUpdate();
    RunLoopFor(500ms);  // a second message would leave no other trace
    ASSERT_EQ(m_ui.errors.size(), 1u);
    EXPECT_NE(m_ui.errors[0].find("\n\n" + (folder / "html" / "tolv.html").string() + "\n\n"),
              std::string::npos);
    EXPECT_TRUE(m_completedUrls.empty());
    EXPECT_FALSE(m_window->View().RunScript("newRecord();"));
    fs::remove_all(folder);
}

class CommandLinkEngineTest : public EngineTest {};

TEST_F(CommandLinkEngineTest, LinkFromThePageIsCancelledAndReachesTheHost) {
    Load("buffer.html");
    ASSERT_TRUE(Engine().RunScript("document.getElementById('fake').click();"));
    ASSERT_TRUE(RunLoopUntil([&] { return !m_events.commandLinks.empty(); }, 5s));
    EXPECT_EQ(m_events.commandLinks[0], "tolv:fake");
    // The page stayed: the engine handed the refusal back, its buffer is still there and
    // no new document completed.
    ASSERT_TRUE(RunLoopUntil([&] { return !m_events.refused.empty(); }, 5s));
    EXPECT_EQ(m_events.refused[0], "tolv:fake");
    EXPECT_EQ(m_events.completed, 1);
    EXPECT_TRUE(Engine().RunScript("if(!document.getElementById('fake'))throw 0;"));
}

TEST_F(CommandLinkEngineTest, LinkForANewWindowReachesTheHostAndOpensNoWindow) {
    Load("buffer.html");
    const size_t windows = wxTopLevelWindows.GetCount();
    ASSERT_TRUE(
        Engine().RunScript("document.getElementById('blank').click();"
                           "document.getElementById('blankFile').click();"));
    ASSERT_TRUE(RunLoopUntil([&] { return !m_events.commandLinks.empty(); }, 5s));
    EXPECT_EQ(m_events.commandLinks[0], "tolv:about");
    RunLoopFor(300ms);  // a window the engine opened anyway would leave no other trace
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windows);
    EXPECT_EQ(m_events.completed, 1) << "the page navigated away";
}

TEST_F(CommandLinkEngineTest, LinkFromAFrameReachesTheHostToo) {
    Load("frames.html");
    ASSERT_TRUE(RunLoopUntil([&] { return !m_events.commandLinks.empty(); }, 5s));
    EXPECT_EQ(m_events.commandLinks[0], "tolv:fake");
}

// What the engine reports for a link is what the host judges: the engine lowers the
// scheme and trims spaces around the address, so each case checks the operation the
// reported word names.
struct ReportedLinkCase {
    const char* href;
    const char* word;  // the command word that must be recognised; empty: none
};

class ReportedLinkTest : public EngineTest,
                         public ::testing::WithParamInterface<ReportedLinkCase> {};

TEST_P(ReportedLinkTest, NamesTheSameOperationAsWritten) {
    Load("buffer.html");
    ASSERT_EQ(Engine().WriteBuffer(GetParam().href), BufferAccess::Done);
    ASSERT_TRUE(Engine().RunScript(
        "const a=document.getElementById('fake');"
        "a.setAttribute('href',document.getElementById('nativeBuffer').value);a.click();"));
    ASSERT_TRUE(RunLoopUntil([&] { return !m_events.commandLinks.empty(); }, 5s));
    const auto word = CommandWordOf(m_events.commandLinks[0]);
    ASSERT_TRUE(word.has_value());
    const auto command = CommandForWord(*word);
    const std::string expected = GetParam().word;
    if (expected.empty()) {
        EXPECT_EQ(command, nullptr) << m_events.commandLinks[0];
    } else {
        EXPECT_EQ(command, CommandForWord(expected)) << m_events.commandLinks[0];
    }
    std::printf("    %-16s reported as \"%s\"\n", GetParam().href,
                m_events.commandLinks[0].c_str());
}

// Every form with the command scheme; the others never reach the host as links.
std::vector<ReportedLinkCase> ReportedLinkCases() {
    std::vector<ReportedLinkCase> cases;
    for (const LinkForm& form : LinkForms()) {
        if (form.commandScheme) {
            cases.push_back(
                {form.url, form.wordFromPage != nullptr ? form.wordFromPage : form.word});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LinkForms, ReportedLinkTest, ::testing::ValuesIn(ReportedLinkCases()),
                         NamedBy(&ReportedLinkCase::href));

}  // namespace
}  // namespace praxora::testing
