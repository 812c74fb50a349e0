#include "host/webkitgtk/main_loop_wait.h"

#include "host/event_loop.h"

#include <glib.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace praxora {

void PumpMainLoopOnce(std::chrono::milliseconds maxWait) {
    // A timer bounds the iteration's sleep; it wakes the loop once and is then gone.
    bool woke = false;
    const auto bound = std::min<std::chrono::milliseconds::rep>(
        std::max<std::chrono::milliseconds::rep>(maxWait.count(), 0),
        std::numeric_limits<guint>::max());
    const guint timer = g_timeout_add(
        static_cast<guint>(bound),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &woke);
    g_main_context_iteration(nullptr, TRUE);
    if (!woke) {
        g_source_remove(timer);
    }
}

void PumpEventLoopOnce(std::chrono::milliseconds maxWait) {
    PumpMainLoopOnce(maxWait);
}

void PostToMainLoop(std::function<void()> task) {
    // Default priority, as the engine's own events have: a task does not wait behind
    // redraws and idle work.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace praxora
