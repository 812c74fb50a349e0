// The main window with the program's own dialogs (the toolkit's file chooser, our message
// boxes, the help window), driven by real key presses as a clinic would press them: Return
// in a dialog must never put one patient's record in place of another's.
#include <gtest/gtest.h>
#include <wx/html/htmlwin.h>
#include <wx/toplevel.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/busy_bar.h"
#include "app/help_window.h"
#include "app/main_frame.h"
#include "app/wx_host_ui.h"
#include "host/commands.h"
#include "storage/data_folders.h"
#include "tests/gui/gui_support.h"
#include "tests/support/desktop_files.h"
#include "tests/support/engine_wait.h"
#include "tests/support/page_fields.h"
#include "tests/support/private_data_home.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Keys for a dialog that a command is about to show: sent from a process of their own,
// since this one is inside the dialog's modal loop until it closes. The script waits for
// the dialog to be up and active first, and leaves the marker file when it is done. A
// dialog takes keys only a while after the window manager has activated it (sleep 1).
void AnswerDialogLater(const std::string& script, const fs::path& marker) {
    fs::remove(marker);
    const std::string waitFor =
        "w=$(timeout 20 xdotool search --sync --onlyvisible --name '^Save Patient Record$' "
        "| head -n 1); timeout 5 xdotool windowactivate --sync \"$w\"; sleep 1; ";
    const std::string command =
        "(" + waitFor + script + "; touch '" + marker.string() + "') >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// When the desktop's recent-documents list was last written; empty while there is none.
std::string RecentDocumentsStamp() {
    std::error_code error;
    const auto written = fs::last_write_time(RecentDocumentsFile(), error);
    return error ? std::string() : std::to_string(written.time_since_epoch().count());
}

class RealDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_home.emplace();
        s_completed = 0;
        s_frame = new CMainFrame(s_ui, EngineOptions{});
        ASSERT_TRUE(s_frame->HasView());
        s_ui.SetFrame(s_frame);
        s_ui.SetBusyBar(s_frame->BusyBar());
        s_frame->View().SetDocumentCompleteListener([](const std::string&) { ++s_completed; });
        s_frame->SetSize(1000, 800);
        s_frame->Show();
        s_frame->View().OnInitialUpdate();
        ASSERT_TRUE(RunLoopUntil([] { return s_completed > 0; }, 15s));
    }
    static void TearDownTestSuite() {
        DestroyWindowsExcept(nullptr);
        s_frame = nullptr;
        s_ui.SetFrame(nullptr);
        s_ui.SetBusyBar(nullptr);
        s_home.reset();
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ActivateWindow(s_frame));
        fs::remove_all(GetPatientsFolder());
    }
    // The help window and anything else the test opened go, also after a failed assertion.
    void TearDown() override { DestroyWindowsExcept(s_frame); }

    CTolvView& View() { return s_frame->View(); }
    // Once the keys for a dialog have all been sent and the command has ended.
    bool AnsweredAndDone() {
        return Eventually([this] { return fs::exists(m_answered); });
    }
    static bool Eventually(const std::function<bool()>& done) {
        return RunLoopUntil([&] { return !s_frame->View().IsBusy() && done(); }, 20s);
    }

    // A new form holding one patient, with the keyboard in its first field.
    void NewPatient(const std::string& family, const std::string& given, const std::string& born,
                    const std::string& birthCity) {
        View().PostCommand(*CommandForWord("new"));
        ASSERT_TRUE(Eventually([&] { return View().CurrentPath().empty(); }));
        const auto set = [&](const std::string& name, const std::string& value) {
            ASSERT_TRUE(View().RunScript("document.querySelector('[name=\"" + name +
                                         "\"]').value='" + value + "';"));
        };
        set("applicant.familyName", family);
        set("applicant.givenName", given);
        set("applicant.dateOfBirth", born);
        set("applicant.birthCity", birthCity);
        ClickPageElement(View(), s_frame, "[name=\"applicant.familyName\"]");
        ASSERT_TRUE(Eventually([this] {
            return ReadPageValue(View(), "String(document.activeElement.name)") ==
                   "applicant.familyName";
        }));
    }

    const fs::path m_answered = s_home->Root() / "answered";

    static inline std::optional<PrivateDataHome> s_home;
    static inline CWxHostUi s_ui;
    static inline CMainFrame* s_frame = nullptr;
    static inline int s_completed = 0;
};

struct TwoPatientsCase {
    const char* name;
    const char* family;
    const char* given;
    const char* born;
    const char* firstFile;
    const char* secondFile;
};

void PrintTo(const TwoPatientsCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoPatientsTest : public RealDialogsTest,
                        public ::testing::WithParamInterface<TwoPatientsCase> {};

// Ctrl+S, Return, Return, as typed at once: the first Return takes the proposed name, the
// second lands wherever the keyboard is next. Two patients whose files would have one name.
TEST_P(TwoPatientsTest, CtrlSReturnReturnOnTheSecondLeavesTheFirstsFileUnchanged) {
    const TwoPatientsCase& c = GetParam();
    const fs::path patients = GetPatientsFolder();
    const fs::path first = patients / c.firstFile;
    const fs::path second = patients / c.secondFile;

    ASSERT_NO_FATAL_FAILURE(NewPatient(c.family, c.given, c.born, "Firsttown"));
    ASSERT_NO_FATAL_FAILURE(AnswerDialogLater("xdotool key --delay 300 Return Return", m_answered));
    ASSERT_NO_FATAL_FAILURE(Keys("ctrl+s"));
    ASSERT_TRUE(AnsweredAndDone());
    ASSERT_TRUE(Eventually([&] { return View().CurrentPath() == first.string(); }))
        << "bound to '" << View().CurrentPath() << "'";
    const std::string firstBytes = ReadBytes(first);
    ASSERT_NE(firstBytes.find("Firsttown"), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(NewPatient(c.family, c.given, c.born, "Secondville"));
    const std::string recentBefore = RecentDocumentsStamp();
    ASSERT_NO_FATAL_FAILURE(AnswerDialogLater("xdotool key --delay 300 Return Return", m_answered));
    ASSERT_NO_FATAL_FAILURE(Keys("ctrl+s"));
    ASSERT_TRUE(AnsweredAndDone());
    RunLoopFor(1s);  // whatever the last Return started
    EXPECT_EQ(View().CurrentPath(), second.string());

    EXPECT_EQ(ReadBytes(first), firstBytes) << "the first patient's record was replaced";
    EXPECT_NE(ReadBytes(second).find("Secondville"), std::string::npos);
    // The files' names name the patient: they stay out of the desktop's recent documents.
    // The chooser adds the chosen file, and the toolkit writes the list a moment later.
    EXPECT_TRUE(RunLoopUntil([&] { return RecentDocumentsStamp() != recentBefore; }, 10s))
        << "the toolkit did not write its recent documents after the save";
    const std::string recent = ReadBytes(RecentDocumentsFile());
    EXPECT_EQ(recent.find("Patients/" + first.filename().string()), std::string::npos) << recent;
    EXPECT_EQ(recent.find("Patients/" + second.stem().string()), std::string::npos) << recent;
}

INSTANTIATE_TEST_SUITE_P(
    Names, TwoPatientsTest,
    ::testing::Values(
        TwoPatientsCase{"SameNameAndBirth", "Garcia", "Maria", "03/14/1988",
                        "Garcia-Maria-1988-03-14.tolv", "Garcia-Maria-1988-03-14 (2).tolv"},
        TwoPatientsCase{"NoNames", "", "", "", "Tolv-Patient.tolv", "Tolv-Patient (2).tolv"}),
    [](const ::testing::TestParamInfo<TwoPatientsCase>& param) { return param.param.name; });

// Save As proposes the record's own file, which exists: Return, Return answers the
// question with its default, Cancel, and the dialog comes back.
TEST_F(RealDialogsTest, ShiftCtrlSReturnReturnOnAnOpenRecordReplacesNothing) {
    const fs::path record = fs::path(GetPatientsFolder()) / "Nguyen-Thi-1975-07-02.tolv";
    ASSERT_NO_FATAL_FAILURE(NewPatient("Nguyen", "Thi", "07/02/1975", "Firsttown"));
    ASSERT_NO_FATAL_FAILURE(AnswerDialogLater("xdotool key Return", m_answered));
    ASSERT_NO_FATAL_FAILURE(Keys("ctrl+s"));
    ASSERT_TRUE(AnsweredAndDone());
    ASSERT_TRUE(Eventually([&] { return View().CurrentPath() == record.string(); }));
    const std::string saved = ReadBytes(record);
    ASSERT_TRUE(View().RunScript(
        "document.querySelector('[name=\"applicant.birthCity\"]').value='Changed';"));

    // Return on the dialog; Return on our question (a dialog titled as the program, not the
    // main window); Escape on the dialog once it is back.
    ASSERT_NO_FATAL_FAILURE(AnswerDialogLater(
        "xdotool key Return; q=; for _ in $(seq 100); do "
        "for w in $(xdotool search --onlyvisible --name '^Praxora$'); do "
        "xprop -id $w _NET_WM_WINDOW_TYPE | grep -q DIALOG && q=$w; done; "
        "[ -n \"$q\" ] && break; sleep 0.1; done; "
        "timeout 5 xdotool windowactivate --sync $q; sleep 1; xdotool key Return; "
        "sleep 1; w=$(timeout 20 xdotool search --sync --onlyvisible --name "
        "'^Save Patient Record$' | head -n 1); timeout 5 xdotool windowactivate --sync \"$w\"; "
        "sleep 1; xdotool key Escape",
        m_answered));
    ASSERT_NO_FATAL_FAILURE(Keys("shift+ctrl+s"));
    ASSERT_TRUE(AnsweredAndDone());
    RunLoopFor(500ms);  // a save that came anyway would leave no other trace
    EXPECT_EQ(ReadPageField(View(), "applicant.birthCity"), "Changed");
    EXPECT_EQ(ReadBytes(record), saved) << "the record was replaced";
    EXPECT_EQ(View().CurrentPath(), record.string());
}

// F1 from a field of the form: the help window, one of it, with the program's own page;
// Escape puts it away and the form is where it was.
TEST_F(RealDialogsTest, F1ShowsTheHelpWindowOnce) {
    ASSERT_NO_FATAL_FAILURE(NewPatient("", "", "", ""));
    ASSERT_NO_FATAL_FAILURE(Keys("F1"));
    wxWindow* help = nullptr;
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            help = wxWindow::FindWindowByName(kHelpWindowName, s_frame);
            return help != nullptr && help->IsShown();
        },
        10s));
    wxHtmlWindow* page = nullptr;
    for (wxWindow* child : help->GetChildren()) {
        page = page != nullptr ? page : dynamic_cast<wxHtmlWindow*>(child);
    }
    ASSERT_NE(page, nullptr);
    const std::string text = page->ToText().utf8_string();
    for (const char* topic : {"Patient records", "Clinic defaults", "Unsaved forms", "Printing"}) {
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
    }

    // In front, with the keyboard, once the window manager has taken it.
    ASSERT_TRUE(
        RunLoopUntil([&] { return static_cast<wxTopLevelWindow*>(help)->IsActive(); }, 10s));
    ASSERT_NO_FATAL_FAILURE(Keys("Escape"));
    ASSERT_TRUE(RunLoopUntil([&] { return !help->IsShown(); }, 10s)) << "Escape left it open";
    ASSERT_NO_FATAL_FAILURE(ActivateWindow(s_frame));
    ASSERT_NO_FATAL_FAILURE(Keys("F1"));
    ASSERT_TRUE(
        RunLoopUntil([&] { return static_cast<wxTopLevelWindow*>(help)->IsActive(); }, 10s));
    int helpWindows = 0;
    for (const wxWindow* child : s_frame->GetChildren()) {
        helpWindows += child->GetName() == kHelpWindowName ? 1 : 0;
    }
    EXPECT_EQ(helpWindows, 1);
    help->Hide();
}

}  // namespace
}  // namespace praxora::testing
