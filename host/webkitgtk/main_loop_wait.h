#pragma once

#include <gio/gio.h>

#include <memory>

namespace praxora {

// Iterates the main loop until finished is true or the bound has passed; true when
// finished. Each iteration sleeps in poll() until an event comes, so the host leaves
// the cores to the engine while it waits. Events that arrive meanwhile (menus, keys,
// command links) are dispatched; the view queues its commands for afterwards.
bool IterateMainLoopUntil(const bool& finished, unsigned timeoutMilliseconds);

// An answer the engine gives later, through a callback. It lives on the heap because a
// wait that timed out returns before the callback comes; the callback then frees it.
struct PendingAnswer {
    bool finished = false;
    bool abandoned = false;
    GCancellable* cancellable = g_cancellable_new();

    PendingAnswer() = default;
    PendingAnswer(const PendingAnswer&) = delete;
    PendingAnswer& operator=(const PendingAnswer&) = delete;
    ~PendingAnswer() { g_object_unref(cancellable); }
};

// Waits for the answer up to the bound. Null when it did not come in time: the call is
// then cancelled and its answer abandoned to the callback.
template <typename Answer>
std::unique_ptr<Answer> AwaitAnswer(Answer* pending, unsigned timeoutMilliseconds) {
    if (!IterateMainLoopUntil(pending->finished, timeoutMilliseconds)) {
        pending->abandoned = true;
        g_cancellable_cancel(pending->cancellable);
        return nullptr;
    }
    return std::unique_ptr<Answer>(pending);
}

// For the engine's callback: the answer to fill in, now finished; null when the wait
// gave it up, which frees it here.
template <typename Answer>
Answer* AnswerToFill(Answer* pending) {
    if (pending->abandoned) {
        delete pending;
        return nullptr;
    }
    pending->finished = true;
    return pending;
}

}  // namespace praxora
