#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "host/tolv_view.h"
#include "tests/support/engine_wait.h"
#include "tests/support/fake_host_ui.h"

namespace praxora::testing {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Real key presses to whatever window has the focus.
inline void Keys(const std::string& keys) {
    ASSERT_EQ(std::system(("timeout 10 xdotool key --delay 60 " + keys).c_str()), 0) << keys;
}
inline void Type(const std::string& text) {
    ASSERT_EQ(std::system(("timeout 10 xdotool type --delay 40 '" + text + "'").c_str()), 0);
}

// Remembers what the window asked of the UI; file dialogs answered from a queue.
class RecordingUi : public FakeHostUi {
public:
    void SetFrame(wxFrame* frame) { m_frame = frame; }
    void Reset() {
        errors.clear();
        titles.clear();
        fileRequests.clear();
        fileAnswers.clear();
        previews.clear();
        aboutBoxes = 0;
        helpShown = 0;
        closeRequests = 0;
    }
    void SetTitle(const std::string& title) override {
        FakeHostUi::SetTitle(title);
        if (m_frame != nullptr) {
            m_frame->SetTitle(title);
        }
    }

private:
    wxFrame* m_frame = nullptr;
};

// Gives this process's window the keyboard focus through the window manager, or
// directly when the manager does not take the request; other programs' windows on the
// display are never chosen.
inline void ActivateWindow(const std::string& titlePattern) {
    const std::string find = "xdotool search --onlyvisible --pid " +
                             std::to_string(wxGetProcessId()) + " --name '" + titlePattern +
                             "' 2>/dev/null | head -n 1";
    const std::string command = "w=$(" + find +
                                ") && [ -n \"$w\" ] && "
                                "(timeout 5 xdotool windowactivate --sync \"$w\" || "
                                "timeout 5 xdotool windowfocus --sync \"$w\") >/dev/null 2>&1";
    // The window manager may not have taken the window yet; the loop runs while it does.
    using namespace std::chrono_literals;
    if (!RunLoopUntil([&] { return std::system(command.c_str()) == 0; }, 20s)) {
        // What the display held, to tell a missing window from a manager that refused.
        std::system(
            "for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do "
            "echo \"window $w pid $(xdotool getwindowpid $w 2>/dev/null): "
            "$(xdotool getwindowname $w 2>/dev/null)\"; done; "
            "xprop -root _NET_ACTIVE_WINDOW _NET_SUPPORTING_WM_CHECK");
        FAIL() << "could not activate a window titled " << titlePattern << " of this process";
    }
}

// A real click on the element the selector finds, where the page lays it out.
inline void ClickPageElement(CTolvView& view, wxWindow* frame, const std::string& selector) {
    using namespace std::chrono_literals;
    const std::string locate =
        "{const element=document.querySelector('" + selector +
        "');"
        "element.scrollIntoView({block:'center'});const box=element.getBoundingClientRect();"
        "document.getElementById('nativeBuffer').value="
        "Math.round(box.left+8)+' '+Math.round(box.top+box.height/2);}";
    // A page that is still settling after the last command may refuse the first tries.
    ASSERT_TRUE(RunLoopUntil([&] { return view.RunScript(locate); }, 5s)) << selector;
    std::string position;
    ASSERT_TRUE(view.GetNativeBuffer(position));
    int x = 0;
    int y = 0;
    ASSERT_EQ(std::sscanf(position.c_str(), "%d %d", &x, &y), 2) << position;
    const wxPoint origin = frame->ClientToScreen(wxPoint(0, 0));
    const std::string click = "timeout 10 xdotool mousemove " + std::to_string(origin.x + x) + " " +
                              std::to_string(origin.y + y) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
}

// True once a window given to Destroy() is deleted. wx deletes windows when idle, and
// idle time is the test's to give: no wx event loop runs here.
inline bool WaitUntilGone(wxWindow* window) {
    using namespace std::chrono_literals;
    return RunLoopUntil(
        [window] {
            wxTheApp->ProcessIdle();
            return !wxPendingDelete.Member(window) && wxTopLevelWindows.Find(window) == nullptr;
        },
        10s);
}

}  // namespace praxora::testing
