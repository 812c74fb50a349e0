// The real main window under a window manager, driven by real key presses (xdotool):
// every menu item reaches its operation, and the accelerators win over the page, also
// while a text field of the page has the keyboard focus.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/menu.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/busy_bar.h"
#include "app/main_frame.h"
#include "app/main_menu.h"
#include "host/commands.h"
#include "storage/data_folders.h"
#include "tests/gui/gui_support.h"
#include "tests/support/engine_wait.h"
#include "tests/support/fake_host_ui.h"
#include "tests/support/page_fields.h"
#include "tests/support/private_data_home.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_home.emplace();
        // Each suite has a window of its own; wait for this one's page, not the last one's.
        s_completed = 0;
        s_frame = new CMainFrame(s_ui, EngineOptions{});
        ASSERT_TRUE(s_frame->HasView());
        s_ui.SetFrame(s_frame);
        s_frame->View().SetDocumentCompleteListener([](const std::string&) { ++s_completed; });
        s_frame->Bind(wxEVT_MENU_OPEN, [](wxMenuEvent& event) {
            ++s_menusOpened;
            event.Skip();
        });
        s_frame->SetSize(1000, 800);
        s_frame->Show();
        s_frame->View().OnInitialUpdate();
        ASSERT_TRUE(RunLoopUntil([] { return s_completed > 0; }, 15s));
    }
    static void TearDownTestSuite() {
        DestroyWindowsExcept(nullptr);
        s_frame = nullptr;
        s_ui.SetFrame(nullptr);
        s_home.reset();
    }

    void SetUp() override {
        s_ui.Reset();
        // The page's field gets the keyboard focus, as a user's click would give it.
        ASSERT_NO_FATAL_FAILURE(ActivateWindow(s_frame));
        s_frame->View().PostCommand(*CommandForWord("new"));
        ASSERT_NO_FATAL_FAILURE(FocusField("applicant.familyName"));
        ASSERT_TRUE(Eventually(
            [this] { return PageIs("document.activeElement.name==='applicant.familyName'"); }));
    }
    // Whatever else the test opened goes, also when an assertion ended it early.
    void TearDown() override { DestroyWindowsExcept(s_frame); }

    CTolvView& View() { return s_frame->View(); }
    // A real click into the field, found where the page lays it out.
    void FocusField(const std::string& name) {
        ClickPageElement(View(), s_frame, "[name=\"" + name + "\"]");
    }
    std::string Field(const std::string& name) { return ReadPageField(View(), name); }
    bool PageIs(const std::string& condition) {
        return View().RunScript("if(!(" + condition + "))throw 0;");
    }
    // Keys reach the page one at a time, and an operation may still be running.
    static bool Eventually(const std::function<bool()>& done) {
        return RunLoopUntil([&] { return !s_frame->View().IsBusy() && done(); }, 10s);
    }

    static inline std::optional<PrivateDataHome> s_home;
    static inline RecordingUi s_ui;
    static inline CMainFrame* s_frame = nullptr;
    static inline int s_completed = 0;
    static inline int s_menusOpened = 0;
};

TEST_F(MainWindowTest, CtrlSInATextFieldSavesAndTypesNothing) {
    Type("Doe");
    ASSERT_TRUE(Eventually([this] { return Field("applicant.familyName") == "Doe"; }));
    const fs::path file = s_home->Root() / "doe.tolv";
    s_ui.fileAnswers.push_back(FileDialogChoice{file.string(), 0});
    Keys("ctrl+s");
    ASSERT_TRUE(Eventually([&] { return !ReadBytes(file).empty(); })) << "nothing was saved";
    ASSERT_EQ(s_ui.fileRequests.size(), 1u);
    EXPECT_EQ(s_ui.fileRequests[0].kind, FileDialogRequest::Kind::Save);
    EXPECT_NE(ReadBytes(file).find("\"Doe\""), std::string::npos);
    EXPECT_EQ(Field("applicant.familyName"), "Doe") << "the key reached the field";
    // Editing keys still belong to the page.
    Keys("ctrl+a ctrl+c End ctrl+v");
    EXPECT_TRUE(Eventually([this] { return Field("applicant.familyName") == "DoeDoe"; }))
        << Field("applicant.familyName");
}

// The bar of a long operation comes within a second, and Escape pressed in the page's
// field cancels the operation once instead of reaching the page.
TEST_F(MainWindowTest, BusyBarShowsSoonAndEscapeInThePageCancelsOnce) {
    CBusyBar* bar = s_frame->BusyBar();
    ASSERT_NE(bar, nullptr);
    int cancels = 0;
    const auto started = std::chrono::steady_clock::now();
    bar->Start("Working...", [&] { ++cancels; });
    ASSERT_TRUE(RunLoopUntil([&] { return bar->IsShown(); }, 5s));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    Keys("Escape");
    Keys("Escape");
    EXPECT_TRUE(RunLoopUntil([&] { return cancels > 0; }, 5s)) << "Escape did not cancel";
    RunLoopUntil([] { return false; }, 200ms);
    EXPECT_EQ(cancels, 1);
    bar->Stop();
    EXPECT_FALSE(bar->IsShown());
    EXPECT_FALSE(bar->IsActive());
}

TEST_F(MainWindowTest, CtrlPInThePageRunsOurPrintCommand) {
    // The print dialog is the engine's; close it once it is up.
    // (A key chained to a search goes by XSendEvent, which GTK ignores: two commands. The
    // dialog takes keys only a while after the window manager has activated it.)
    ASSERT_EQ(std::system("(xdotool search --sync --onlyvisible --name '^Print$' windowactivate "
                          "--sync; sleep 1; xdotool key Escape) >/dev/null 2>&1 &"),
              0);
    Keys("ctrl+p");
    // The packet is made only by our print command; once the dialog has gone, the page
    // is back at the form.
    EXPECT_TRUE(RunLoopUntil(
        [this] { return PageIs("document.body.classList.contains('has-packet')"); }, 10s))
        << "the packet was not prepared, so the print was not ours";
    EXPECT_TRUE(Eventually([this] {
        return !PageIs("document.body.classList.contains('packet-mode')");
    })) << "the form did not come back after the print dialog";
}

// The menu bar is built from the command table: its menus, their items in order, each
// item's text with its mnemonic and key, the separators, and the command each stands for.
TEST(MainMenuTest, ShowsEveryItemInItsPlace) {
    struct Item {
        const char* text;  // nullptr: a separator
        int commandId;
    };
    struct Menu {
        const char* title;
        std::vector<Item> items;
    };
    namespace ids = command_ids;
    const std::vector<Menu> expected{
        {"&File",
         {{"&New Patient\tCtrl+N", ids::kFileNew},
          {"&Open Patient...\tCtrl+O", ids::kFileOpen},
          {"&Save\tCtrl+S", ids::kFileSave},
          {"Save &As...\tShift+Ctrl+S", ids::kFileSaveAsRecord},
          {nullptr, 0},
          {"Print Pre&view", ids::kFilePrintPreview},
          {"&Print...\tCtrl+P", ids::kFilePrint},
          {nullptr, 0},
          {"E&xit\tCtrl+Q", ids::kAppExit}}},
        {"&Tools",
         {{"Apply Civil Surgeon Defaults", ids::kToolsApplyDefaults},
          {"Save Civil Surgeon Defaults", ids::kToolsSaveDefaults},
          {"Fill Test Data", ids::kToolsFillTestData}}},
        {"&Help", {{"Praxora &Help\tF1", ids::kAppHelp}, {"About Praxora", ids::kAppAboutBox}}},
    };
    std::unique_ptr<wxMenuBar> bar(CreateMainMenuBar());
    ASSERT_EQ(bar->GetMenuCount(), expected.size());
    for (size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(bar->GetMenuLabel(m).utf8_string(), expected[m].title);
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        ASSERT_EQ(items.size(), expected[m].items.size()) << expected[m].title;
        size_t i = 0;
        for (const wxMenuItem* item : items) {
            const Item& want = expected[m].items[i++];
            if (want.text == nullptr) {
                EXPECT_TRUE(item->IsSeparator()) << expected[m].title << " " << i;
                continue;
            }
            EXPECT_EQ(item->GetItemLabel().utf8_string(), want.text);
            EXPECT_TRUE(item->IsEnabled()) << want.text;
            EXPECT_EQ(CommandIdForMenuItem(item->GetId()), want.commandId) << want.text;
        }
    }
}

struct MenuCase {
    const char* name;
    const char* keys;
};

class MenuItemTest : public MainWindowTest, public ::testing::WithParamInterface<MenuCase> {
protected:
    // What each item leaves behind once its operation has run.
    bool HasHappened(const std::string& name, const fs::path& defaults) {
        if (name == "new") {
            return s_ui.titles == std::vector<std::string>{"Praxora"};
        }
        if (name == "open" || name == "save" || name == "save-as") {
            return !s_ui.fileRequests.empty();
        }
        if (name == "preview") {
            return !s_ui.previews.empty();
        }
        if (name == "apply-defaults") {
            return Field("surgeon.familyName") == "Ada";
        }
        if (name == "save-defaults") {
            return ReadBytes(defaults).find("Bea") != std::string::npos;
        }
        if (name == "fill") {
            return Field("applicant.familyName") == "TESTPATIENT";
        }
        if (name == "about") {
            return s_ui.aboutBoxes > 0;
        }
        if (name == "help") {
            return s_ui.helpShown > 0;
        }
        return name == "exit" && s_ui.closeRequests > 0;
    }
};

TEST_P(MenuItemTest, ReachesItsOperation) {
    const std::string name = GetParam().name;
    const fs::path defaults = GetDefaultsFilePath();
    if (name == "apply-defaults") {
        std::ofstream out(defaults);
        out << "\xEF\xBB\xBF"
            << R"({"format":"praxora-tolv-fields","version":1,"prefix":"surgeon.",)"
            << R"("fields":{"surgeon.familyName":"Ada"}})";
        out.close();
        ASSERT_TRUE(out) << defaults;
        ASSERT_TRUE(
            View().RunScript("document.querySelector('[name=\"surgeon.familyName\"]').value='x';"));
    } else if (name == "save-defaults") {
        ASSERT_TRUE(View().RunScript(
            "document.querySelector('[name=\"surgeon.familyName\"]').value='Bea';"));
    } else if (name == "new") {
        s_ui.titles.clear();
    }
    // The menu must be open, with its keyboard grab, before the item's keys come.
    const std::string keys = GetParam().keys;
    const size_t space = keys.find(' ');
    const int opened = s_menusOpened;
    Keys(keys.substr(0, space));
    ASSERT_TRUE(RunLoopUntil([&] { return s_menusOpened > opened; }, 5s)) << "no menu opened";
    Keys(keys.substr(space + 1));
    ASSERT_TRUE(Eventually([&] { return HasHappened(name, defaults); })) << name;

    if (name == "new") {
        EXPECT_EQ(s_ui.titles, std::vector<std::string>{"Praxora"});
    } else if (name == "open" || name == "save" || name == "save-as") {
        ASSERT_EQ(s_ui.fileRequests.size(), 1u);
        EXPECT_EQ(s_ui.fileRequests[0].kind,
                  name == "open" ? FileDialogRequest::Kind::Open : FileDialogRequest::Kind::Save);
    } else if (name == "preview") {
        EXPECT_EQ(s_ui.previews.size(), 1u);
    } else if (name == "apply-defaults") {
        EXPECT_EQ(Field("surgeon.familyName"), "Ada");
    } else if (name == "save-defaults") {
        EXPECT_NE(ReadBytes(defaults).find("Bea"), std::string::npos);
    } else if (name == "fill") {
        EXPECT_EQ(Field("applicant.familyName"), "TESTPATIENT");
    } else if (name == "about") {
        EXPECT_EQ(s_ui.aboutBoxes, 1);
    } else if (name == "help") {
        EXPECT_EQ(s_ui.helpShown, 1);
    } else if (name == "exit") {
        EXPECT_EQ(s_ui.closeRequests, 1);
    }
    EXPECT_TRUE(s_ui.errors.empty());
}

// Through the menus by their mnemonics; Tools items have none and are reached by arrow.
INSTANTIATE_TEST_SUITE_P(
    Menus, MenuItemTest,
    ::testing::Values(MenuCase{"new", "alt+f n"}, MenuCase{"open", "alt+f o"},
                      MenuCase{"save", "alt+f s"}, MenuCase{"save-as", "alt+f a"},
                      MenuCase{"preview", "alt+f v"}, MenuCase{"apply-defaults", "alt+t Return"},
                      MenuCase{"save-defaults", "alt+t Down Return"},
                      MenuCase{"fill", "alt+t Down Down Return"}, MenuCase{"help", "alt+h h"},
                      MenuCase{"about", "alt+h Down Return"}, MenuCase{"exit", "alt+f x"}),
    [](const ::testing::TestParamInfo<MenuCase>& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The usual keys, pressed while a field of the page has the keyboard focus.
class KeyTest : public MenuItemTest {};

TEST_P(KeyTest, ReachesItsCommandFromAField) {
    const std::string name = GetParam().name;
    fs::path bound;
    if (name == "save-as") {
        // Bound to a file, so that a plain Save would show no dialog.
        bound = s_home->Root() / "bound-for-save-as.tolv";
        s_ui.fileAnswers.push_back(FileDialogChoice{bound.string(), 0});
        View().PostCommand(*CommandForWord("save"));
        ASSERT_TRUE(Eventually([&] { return View().CurrentPath() == bound.string(); }));
        s_ui.Reset();
        ASSERT_NO_FATAL_FAILURE(FocusField("applicant.familyName"));
    }
    Keys(GetParam().keys);
    ASSERT_TRUE(Eventually([&] { return HasHappened(name, {}); })) << name;
    if (name == "save-as") {
        ASSERT_EQ(s_ui.fileRequests.size(), 1u);
        EXPECT_EQ(s_ui.fileRequests[0].kind, FileDialogRequest::Kind::Save);
        EXPECT_EQ(s_ui.fileRequests[0].proposedName, bound.filename().string());
    }
    RunLoopFor(300ms);  // a key handled twice would leave no other trace
    EXPECT_EQ(s_ui.closeRequests, name == "exit" ? 1 : 0);
    EXPECT_EQ(s_ui.helpShown, name == "help" ? 1 : 0);
    EXPECT_EQ(Field("applicant.familyName"), "") << "the key reached the field";
    EXPECT_TRUE(s_ui.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTest,
                         ::testing::Values(MenuCase{"exit", "ctrl+q"},
                                           MenuCase{"save-as", "shift+ctrl+s"},
                                           MenuCase{"help", "F1"}),
                         [](const ::testing::TestParamInfo<MenuCase>& param) {
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace praxora::testing
