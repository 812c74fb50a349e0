#pragma once

#include <wx/app.h>
#include <wx/window.h>

#include <chrono>

#include "tests/support/engine_wait.h"

namespace praxora::testing {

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

// Destroys a top-level window and waits until wx has deleted it.
inline bool DestroyAndWait(wxWindow* window) {
    window->Destroy();
    return WaitUntilGone(window);
}

}  // namespace praxora::testing
