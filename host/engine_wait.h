#pragma once

#include <chrono>
#include <functional>
#include <memory>

// Waiting for the page's engine from the UI thread. Every engine answers later, through
// a callback on the UI thread; the host waits for it by running the event loop in
// nested rounds, so the window stays painted and the engine's own events get through.
// The policy (the bound, what a timeout and a stop mean, who frees a late answer) is
// here; a platform gives only its "pump once": GLib's main-context iteration on
// WebKitGTK, a message-loop round (MsgWaitForMultipleObjects, then dispatch) on Windows.
namespace praxora {

// One round of the platform's event loop: dispatches what is ready, else sleeps until
// an event comes or at most maxWait has passed. It never spins: the host leaves the
// cores to the engine while it waits.
using PumpOnce = std::function<void(std::chrono::milliseconds maxWait)>;

enum class WaitOutcome {
    Finished,  // the awaited thing happened
    TimedOut,  // the bound passed first
    Stopped,   // the caller's stop condition came true first (a user's Cancel)
};

// Pumps until finished is true, the bound has passed, or *stop (when given) is true.
// Events dispatched meanwhile (menus, keys, command links) run; the view queues its
// commands for afterwards. Finished wins when both come in the same round.
WaitOutcome PumpUntil(const PumpOnce& pump, const bool& finished, std::chrono::milliseconds timeout,
                      const bool* stop = nullptr);

// An answer the engine gives later, through a callback. It lives on the heap because a
// wait that timed out or stopped returns before the callback comes; the callback then
// frees it (AnswerToFill).
class PendingAnswer {
public:
    PendingAnswer() = default;
    PendingAnswer(const PendingAnswer&) = delete;
    PendingAnswer& operator=(const PendingAnswer&) = delete;
    virtual ~PendingAnswer() = default;

    // Asks the engine to give the call up, when it can; its callback still comes.
    virtual void Cancel() {}

    bool finished = false;
    bool abandoned = false;
};

// What a wait for an answer gives: the answer, or null with the reason it was given up.
template <typename Answer>
struct AwaitedAnswer {
    WaitOutcome outcome = WaitOutcome::TimedOut;
    std::unique_ptr<Answer> answer;
};

// Waits for the answer up to the bound or the stop. When it does not come, the call is
// cancelled and its answer abandoned to the callback.
template <typename Answer>
AwaitedAnswer<Answer> AwaitAnswer(Answer* pending, const PumpOnce& pump,
                                  std::chrono::milliseconds timeout, const bool* stop = nullptr) {
    AwaitedAnswer<Answer> result;
    result.outcome = PumpUntil(pump, pending->finished, timeout, stop);
    if (result.outcome != WaitOutcome::Finished) {
        pending->abandoned = true;
        pending->Cancel();
        return result;
    }
    result.answer.reset(pending);
    return result;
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
