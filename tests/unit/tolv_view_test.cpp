/*
 * Tests CTolvView against a fake form engine and fake dialogs. It covers where the page is looked
 * for beside the executable, what the view shows when the page is missing, and the native buffer
 * bridge between host and page. It also covers how `tolv:` command links, delivered as
 * navigations, are checked with the page before any command runs, and shows that a link arriving
 * during a posted task waits until that task ends. ProgramFolder builds real temporary folders for
 * the load cases. ViewTest first reports the form page complete, so the page may command the host.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "host/page_location.h"
#include "host/platform_texts.h"
#include "host/tolv_view.h"
#include "tests/support/case_names.h"
#include "tests/support/fake_form_engine.h"
#include "tests/support/fake_host_ui.h"
#include "tests/support/link_forms.h"
#include "tests/support/test_platform.h"
#include "tests/unit/page_location_rows.h"

namespace praxora {
namespace {

namespace fs = std::filesystem;
using testing::FakeFormEngine;
using testing::FakeHostUi;

// Each platform row maps an executable path to the page path expected beside it; a row with an
// empty result is one for which no page path is given.
TEST(PageLocationTest, PageSitsInTheHtmlFolderBesideTheExecutable) {
    for (const testing::PathRow& row : testing::PageLocationRows()) {
        EXPECT_EQ(PagePathForExecutable(row.path), row.expected) << row.path;
    }
}

// A program folder in a fresh temporary directory, optionally with a page in it.
class ProgramFolder {
public:
    // A fresh temporary root holds the named folder, and the html subfolder is made at once, so
    // the Missing case has the folder but no page. The name is read as UTF-8, so non-ASCII folder
    // names work.
    explicit ProgramFolder(const std::string& name, std::string program = "praxora")
        : m_program(std::move(program)) {
        m_root = fs::u8path(testing::MakeTempFolder("praxora-view-"));
        m_folder = m_root / fs::u8path(name);
        fs::create_directories(m_folder / "html");
    }
    // Removing the whole temporary root also removes the page and any folders the case added.
    ~ProgramFolder() { fs::remove_all(m_root); }

    void AddPageFile() { std::ofstream(m_folder / "html" / "tolv.html") << "<!DOCTYPE html>"; }
    // A directory named tolv.html; the Folder row still expects the view to navigate to it.
    void AddPageFolder() { fs::create_directory(m_folder / "html" / "tolv.html"); }
    // The program file itself is never created; only its folder exists.
    std::string Executable() const { return (m_folder / fs::u8path(m_program)).u8string(); }
    std::string PagePath() const { return (m_folder / "html" / "tolv.html").u8string(); }

private:
    std::string m_program;
    fs::path m_root;
    fs::path m_folder;
};

// One load row: the folder and program names, what sits at the page path, whether the view should
// navigate, and the expected URL ending.
struct LoadCase {
    const char* folderName;
    const char* programName;
    enum { File, Folder, Missing } page;
    bool navigates;
    const char* urlTail;  // the end of the URL the view navigates to
};

// The page kind prints as its enum number after the folder and program names.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.folderName << '/' << c.programName << " page=" << c.page;
}

class LoadFormPageTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadFormPageTest, NavigatesToAnExistingPageOrSaysWhereItWasExpected) {
    const LoadCase& c = GetParam();
    ProgramFolder folder(c.folderName, c.programName);
    if (c.page == LoadCase::File) {
        folder.AddPageFile();
    } else if (c.page == LoadCase::Folder) {
        folder.AddPageFolder();
    }
    FakeFormEngine engine;
    FakeHostUi ui;
    // The second option is left empty here, so this view is given only the program path.
    CTolvView view(engine, ui, CTolvView::Options{folder.Executable(), std::string()});

    EXPECT_EQ(view.LoadFormPage(), c.navigates);

    if (c.navigates) {
        ASSERT_EQ(engine.navigations.size(), 1u);
        EXPECT_EQ(engine.navigations[0].rfind("file:///", 0), 0u) << engine.navigations[0];
        const std::string tail = c.urlTail;
        const std::string& url = engine.navigations[0];
        // Only the tail is compared because the temporary root differs on each run. For "Präxora
        // Clinic #1" the tail is "/Pr%C3%A4xora%20Clinic%20%231/html/tolv.html": the two UTF-8
        // bytes of ä, the spaces and the '#' are each percent-encoded.
        EXPECT_EQ(url.substr(url.size() - tail.size()), tail);
        EXPECT_TRUE(ui.errors.empty());
    } else {
        EXPECT_TRUE(engine.navigations.empty());
        ASSERT_EQ(ui.errors.size(), 1u);
        // The program file is named as this platform names it, with its line ends.
        const std::string br = texts::kLineBreak;
        // The message names the program as ProgramFileName reports it, which need not be the
        // executable's own name, as on the praxora-nightly row.
        EXPECT_EQ(ui.errors[0], "The Tolv HTML interface could not be found:" + br + br +
                                    folder.PagePath() + br + br +
                                    "Rebuild the project so the html folder is copied beside " +
                                    texts::ProgramFileName(folder.Executable()) + ".");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LoadFormPageTest,
    ::testing::Values(LoadCase{"bin", "praxora", LoadCase::File, true, "/bin/html/tolv.html"},
                      LoadCase{"bin", "praxora", LoadCase::Folder, true, "/bin/html/tolv.html"},
                      LoadCase{"bin", "praxora", LoadCase::Missing, false, ""},
                      LoadCase{"bin", "praxora-nightly", LoadCase::Missing, false, ""},
                      LoadCase{"Präxora Clinic #1", "praxora", LoadCase::File, true,
                               "/Pr%C3%A4xora%20Clinic%20%231/html/tolv.html"}),
    [](const ::testing::TestParamInfo<LoadCase>& row) {
        // Three rows share the label "bin praxora", so the row index goes into the name as well.
        return testing::CaseName(row.index,
                                 std::string(row.param.folderName) + " " + row.param.programName);
    });

// A bare program name with no folder gives false, unlike a missing page, and shows no error
// either.
TEST(LoadFormPageTest, ExecutableWithoutFolderLoadsNothingAndSaysNothing) {
    FakeFormEngine engine;
    FakeHostUi ui;
    CTolvView view(engine, ui, CTolvView::Options{std::string("praxora"), std::string()});
    EXPECT_FALSE(view.LoadFormPage());
    EXPECT_TRUE(engine.navigations.empty());
    EXPECT_TRUE(ui.errors.empty());
}

// Unlike ViewFixture, this view gets an empty second option. SetUp reports the form page complete,
// so command links are accepted from the start of each test.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_engine.sink->OnDocumentComplete(std::string(testing::kExamplePageFolderUrl) +
                                          "tolv.html");
    }

    FakeFormEngine m_engine;
    FakeHostUi m_ui;
    CTolvView m_view{m_engine, m_ui,
                     CTolvView::Options{std::string(testing::kExampleProgramPath), std::string()}};
};

// On failure the output is emptied rather than left holding its earlier "held before" text.
TEST_F(ViewTest, GetNativeBufferEmptiesTheTextWhenItFails) {
    m_engine.buffer = "kept in the page";
    std::string text = "held before";
    m_engine.bufferIsTextArea = false;
    EXPECT_FALSE(m_view.GetNativeBuffer(text));
    EXPECT_EQ(text, "");

    m_engine.bufferIsTextArea = true;
    EXPECT_TRUE(m_view.GetNativeBuffer(text));
    EXPECT_EQ(text, "kept in the page");
}

// Set and get work while the buffer element is a text area. Set fails once it is not, get fails
// and empties the text once the element is gone, and without a document both set and RunScript
// fail.
TEST_F(ViewTest, TheBridgeFailsWithoutItsElementOrDocument) {
    std::string text;
    EXPECT_TRUE(m_view.SetNativeBuffer("x"));
    EXPECT_TRUE(m_view.GetNativeBuffer(text));
    EXPECT_EQ(text, "x");
    m_engine.bufferIsTextArea = false;
    EXPECT_FALSE(m_view.SetNativeBuffer("y"));
    m_engine.hasBufferElement = false;
    EXPECT_FALSE(m_view.GetNativeBuffer(text));
    EXPECT_EQ(text, "") << "a failed read gives an empty text";
    m_engine.hasDocument = false;
    EXPECT_FALSE(m_view.SetNativeBuffer("x"));
    EXPECT_FALSE(m_view.RunScript("newRecord();"));
}

class CommandLinkTest : public ViewTest, public ::testing::WithParamInterface<testing::LinkForm> {};

// Every link form counts as handled, yet only the word "fake" runs fillTestData; at most two
// scripts run, the check with the page and then the command.
TEST_P(CommandLinkTest, CancelsCommandLinksAndRunsOnlyExactWords) {
    EXPECT_TRUE(m_engine.DeliverNavigation(GetParam().url));
    const bool ran = std::find(m_engine.scripts.begin(), m_engine.scripts.end(),
                               "fillTestData();") != m_engine.scripts.end();
    EXPECT_EQ(ran, std::string(GetParam().word) == "fake");
    // The page is asked whether it sent the link, then the command runs.
    EXPECT_LE(m_engine.scripts.size(), 2u);
}

// Only the forms that run nothing or the test data: this view has no data folder of its
// own, so no form may save anything.
INSTANTIATE_TEST_SUITE_P(Links, CommandLinkTest,
                         ::testing::ValuesIn(testing::LinkFormsRunning({"", "fake"})),
                         testing::NamedBy(&testing::LinkForm::url));

// A navigation to the form page's own URL counts as handled but runs no script and loads nothing.
TEST_F(ViewTest, TheFormPageItselfIsRefusedAndNoCommandLink) {
    EXPECT_TRUE(
        m_engine.DeliverNavigation(std::string(testing::kExamplePageFolderUrl) + "tolv.html"));
    EXPECT_TRUE(m_engine.scripts.empty());
    EXPECT_TRUE(m_engine.navigations.empty()) << "nothing was loaded instead";
}

// The check script asks the page whether it sent this word and throws if not, so a failing run
// means the page never sent the link.
std::string TakeScript(const std::string& word) {
    return "if(!takeHostCommand('" + word + "'))throw new Error('not sent');";
}

// A command link's text dropped on the window reaches the host as the same navigation
// as a click would, but the page never saw it: the page says so and nothing runs.
class DroppedLinkTest : public ViewTest, public ::testing::WithParamInterface<const char*> {};

// The check fails, so the log holds only that check, and no about box, close request or file
// dialog follows.
TEST_P(DroppedLinkTest, RunsNothing) {
    const std::string word = GetParam();
    m_engine.failingScripts.push_back(TakeScript(word));
    EXPECT_TRUE(m_engine.DeliverNavigation("tolv:" + word));
    EXPECT_EQ(m_engine.scripts, std::vector<std::string>{TakeScript(word)});
    EXPECT_EQ(m_ui.aboutBoxes, 0);
    EXPECT_EQ(m_ui.closeRequests, 0);
    EXPECT_TRUE(m_ui.fileRequests.empty());
}

INSTANTIATE_TEST_SUITE_P(Words, DroppedLinkTest,
                         ::testing::Values("about", "exit", "fake", "recovery-discard", "open"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             // gtest names allow only letters, digits and underscores, so
                             // "recovery-discard" becomes "recoverydiscard".
                             std::string name = row.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// The hook delivers the link during the first script, while only one script is logged. The final
// log then puts the check and the command after both of the task's scripts, so the link ran only
// once the posted task had finished.
TEST_F(ViewTest, CommandLinkDuringAnOperationRunsAfterIt) {
    // The engine's nested main loop delivers a command link while a script runs.
    bool delivered = false;
    // The hook fires for every script, including the later check and command, so the flag keeps
    // the link from being delivered a second time.
    m_engine.whileScriptRuns = [&](const std::string&) {
        if (!delivered) {
            delivered = true;
            EXPECT_TRUE(m_engine.DeliverNavigation("tolv:fake"));
            EXPECT_EQ(m_engine.scripts.size(), 1u) << "the command ran inside the operation";
        }
    };
    m_view.PostTask([&] {
        m_view.RunScript("newRecord();");
        m_view.RunScript("showToast('x');");
    });
    EXPECT_EQ(m_engine.scripts, (std::vector<std::string>{"newRecord();", "showToast('x');",
                                                          TakeScript("fake"), "fillTestData();"}));
}

// The upper-case word is checked with the page as "exit"; once the check passes, the window gets
// one close request and no other script runs.
TEST_F(ViewTest, ExitLinkAsksTheWindowToCloseAfterwards) {
    EXPECT_TRUE(m_engine.DeliverNavigation("tolv:EXIT"));
    EXPECT_EQ(m_ui.closeRequests, 1);
    EXPECT_EQ(m_engine.scripts, std::vector<std::string>{TakeScript("exit")});
}

}  // namespace
}  // namespace praxora
