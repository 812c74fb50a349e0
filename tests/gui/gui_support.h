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
#include "tests/support/window_gone.h"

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

// Gives this window the keyboard focus through the window manager, or directly when the
// manager does not take the request. The window is named by its own id: another window
// of this process with the same title (one a failed test left behind) is never chosen.
void ActivateWindow(wxWindow* window);

// Destroys every top-level window of this process but the one kept, and waits until
// wx has deleted them, so that a test leaves nothing behind for the next one to find.
void DestroyWindowsExcept(const wxWindow* keep);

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

// Owns a top-level window a test made: destroyed when the test ends, also when an
// assertion ended it early, unless it is already gone.
class WindowGuard {
public:
    explicit WindowGuard(wxWindow* window) : m_window(window) {}
    ~WindowGuard() {
        if (wxTopLevelWindows.Find(m_window) != nullptr && !wxPendingDelete.Member(m_window)) {
            m_window->Destroy();
            WaitUntilGone(m_window);
        }
    }
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;

private:
    wxWindow* m_window;
};

}  // namespace praxora::testing
