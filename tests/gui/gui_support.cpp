// The window system's side of the GUI suite's helpers: X window ids stay out of the header.
#include "tests/gui/gui_support.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace praxora::testing {

namespace {

// The X window of a shown top-level window; 0 before the toolkit has made it.
unsigned long NativeWindowId(wxWindow* window) {
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    GdkWindow* native = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (native == nullptr || !GDK_IS_X11_WINDOW(native)) {
        return 0;
    }
    return gdk_x11_window_get_xid(native);
}

}  // namespace

void ActivateWindow(wxWindow* window) {
    using namespace std::chrono_literals;
    ASSERT_NE(window, nullptr);
    std::string id;
    // The window manager may not have taken the window yet; the loop runs while it does.
    const bool activated = RunLoopUntil(
        [&] {
            const unsigned long xid = NativeWindowId(window);
            if (xid == 0) {
                return false;
            }
            id = std::to_string(xid);
            const std::string command = "(timeout 5 xdotool windowactivate --sync " + id +
                                        " || timeout 5 xdotool windowfocus --sync " + id +
                                        ") >/dev/null 2>&1";
            return std::system(command.c_str()) == 0;
        },
        20s);
    if (!activated) {
        // What the display held, to tell a missing window from a manager that refused.
        std::system(
            "for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do "
            "echo \"window $w pid $(xdotool getwindowpid $w 2>/dev/null): "
            "$(xdotool getwindowname $w 2>/dev/null)\"; done; "
            "xprop -root _NET_ACTIVE_WINDOW _NET_SUPPORTING_WM_CHECK");
        FAIL() << "could not activate window " << (id.empty() ? "(not made yet)" : id) << " ("
               << window->GetLabel().utf8_string() << ")";
    }
}

void DestroyWindowsExcept(const wxWindow* keep) {
    std::vector<wxWindow*> doomed;
    for (wxWindow* window : wxTopLevelWindows) {
        if (window != keep && !wxPendingDelete.Member(window)) {
            doomed.push_back(window);
        }
    }
    for (wxWindow* window : doomed) {
        window->Hide();
        window->Destroy();
    }
    for (wxWindow* window : doomed) {
        EXPECT_TRUE(WaitUntilGone(window)) << window->GetName().utf8_string();
    }
}

}  // namespace praxora::testing
