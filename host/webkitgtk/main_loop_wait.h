#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>

#include "host/engine_wait.h"

namespace praxora {

// The "pump once" of the GLib main loop that wxGTK and WebKitGTK share: one iteration,
// which sleeps in poll() until an event comes or maxWait has passed.
void PumpMainLoopOnce(std::chrono::milliseconds maxWait);

// Runs task from the GLib main loop on a later iteration (nested ones too), after the
// tasks posted before it.
void PostToMainLoop(std::function<void()> task);

// A pending answer whose engine call takes a GCancellable: giving the wait up cancels
// the call.
template <typename Answer>
class CancellableAnswer : public Answer {
public:
    CancellableAnswer() = default;
    CancellableAnswer(const CancellableAnswer&) = delete;
    CancellableAnswer& operator=(const CancellableAnswer&) = delete;
    ~CancellableAnswer() override { g_object_unref(cancellable); }

    void Cancel() override { g_cancellable_cancel(cancellable); }

    GCancellable* const cancellable = g_cancellable_new();
};

}  // namespace praxora
