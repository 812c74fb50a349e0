#pragma once

#include <deque>
#include <functional>
#include <string>

namespace praxora {

// Runs the view's operations one at a time. The engine is waited for in nested
// main-loop iterations, so a menu command, key or command link can arrive while
// an operation is still running; it is queued and runs after the current one ends,
// never nested inside it.
class CommandQueue {
public:
    using Operation = std::function<void()>;

    // Runs the operation now when idle, else queues it. Returns once the queue is
    // drained, or at once when queued. Dropped once the queue is closed.
    void Submit(Operation operation);

    // A user's command, named by key: while an identical one waits, it is not queued
    // again (a held key repeats its command). Dropped once the queue is closed.
    void SubmitCommand(const std::string& key, Operation operation);

    // The last operation: runs after those already waiting (now when idle); everything
    // submitted afterwards is dropped.
    void Close(Operation last);
    bool IsClosed() const { return m_closed; }

    // While held, operations wait even when the queue is idle (the page is being
    // reloaded); Resume runs them, after first when one is given.
    void Hold();
    void Resume(Operation first = nullptr);

    bool IsBusy() const { return m_busy; }
    size_t PendingCount() const { return m_pending.size(); }

private:
    struct Entry {
        std::string key;  // empty: never merged
        Operation operation;
    };
    void Enqueue(Entry entry);
    void Drain();

    std::deque<Entry> m_pending;
    bool m_busy = false;
    bool m_held = false;
    bool m_closed = false;
};

}  // namespace praxora
