// Typed work survives closing the window without a Save: the next window offers it back
// and Restore brings it, bound to nothing, exactly as it was typed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/main_frame.h"
#include "tests/gui/gui_support.h"
#include "tests/support/page_fields.h"
#include "tests/support/private_data_home.h"

namespace praxora::testing {
namespace {

using namespace std::chrono_literals;

// A main window as the program makes one at start, waiting for its page.
CMainFrame* StartWindow(RecordingUi& ui, int& completed) {
    auto* frame = new CMainFrame(ui, EngineOptions{});
    ui.SetFrame(frame);
    frame->View().SetDocumentCompleteListener([&completed](const std::string&) { ++completed; });
    frame->SetSize(1000, 800);
    frame->Show();
    frame->View().OnInitialUpdate();
    return frame;
}

TEST(RecoveryWindowTest, TypeCloseWithAltF4StartAgainAndRestore) {
    PrivateDataHome home;
    RecordingUi ui;
    int completed = 0;
    bool gone = false;
    CMainFrame* first = StartWindow(ui, completed);
    const WindowGuard firstGuard(first);
    ASSERT_TRUE(RunLoopUntil([&] { return completed > 0; }, 15s));
    ASSERT_NO_FATAL_FAILURE(ActivateWindow(first));
    ASSERT_NO_FATAL_FAILURE(
        ClickPageElement(first->View(), first, "[name=\"applicant.familyName\"]"));
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            return ReadPageValue(first->View(), "String(document.activeElement.name)") ==
                   "applicant.familyName";
        },
        5s));
    ASSERT_NO_FATAL_FAILURE(Type("Nguyen"));
    // The engine passes keys to the page one at a time; all of them are in before the close.
    ASSERT_TRUE(RunLoopUntil(
        [&] { return ReadPageField(first->View(), "applicant.familyName") == "Nguyen"; }, 5s));
    ASSERT_TRUE(first->View().HasUnsavedChanges());

    // Closed before the copy's time came: the close itself brings the copy up to date.
    first->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        gone = gone || event.GetEventObject() == first;
        event.Skip();
    });
    ASSERT_NO_FATAL_FAILURE(Keys("alt+F4"));
    ASSERT_TRUE(RunLoopUntil([&] { return gone; }, 10s)) << "Alt+F4 did not close the window";
    // Its lock on the copies goes with the view, once wx has deleted the window.
    ASSERT_TRUE(WaitUntilGone(first));

    completed = 0;
    RecordingUi nextUi;
    CMainFrame* next = StartWindow(nextUi, completed);
    const WindowGuard nextGuard(next);
    ASSERT_TRUE(RunLoopUntil([&] { return completed > 0; }, 15s));
    EXPECT_TRUE(RunLoopUntil(
        [&] {
            return ReadPageValue(next->View(),
                                 "String(document.getElementById('recoveryBar').hidden)") ==
                   "false";
        },
        5s))
        << "the copy was not offered";
    EXPECT_NE(ReadPageValue(next->View(), "document.getElementById('recoveryText').textContent")
                  .find("Nguyen"),
              std::string::npos);
    ASSERT_NO_FATAL_FAILURE(ActivateWindow(next));
    ASSERT_NO_FATAL_FAILURE(ClickPageElement(next->View(), next, "#recoveryRestore"));
    ASSERT_TRUE(RunLoopUntil([&] { return next->View().HasUnsavedChanges(); }, 5s));
    EXPECT_EQ(ReadPageField(next->View(), "applicant.familyName"), "Nguyen");
    EXPECT_TRUE(nextUi.errors.empty());
    next->Destroy();
    EXPECT_TRUE(WaitUntilGone(next));
}

}  // namespace
}  // namespace praxora::testing
