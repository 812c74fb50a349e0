/*
 * Runs operations one after another. Enqueue appends an entry, and Drain runs the front entries in
 * order. m_busy stops a Drain reached from inside a running operation, so the new entry waits for
 * the outer loop instead of nesting.
 */
#include "host/command_queue.h"

#include <algorithm>
#include <utility>

namespace praxora {

namespace {
// Clears the busy flag also when an operation throws (out of memory), so the view
// does not stay locked for the rest of the session.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_busy;
};
}  // namespace

void CommandQueue::Submit(Operation operation) {
    Enqueue(Entry{std::string(), std::move(operation)});
}

// Only entries still waiting are compared, not the one running, so a repeat submitted while its
// command runs is queued once.
void CommandQueue::SubmitCommand(const std::string& key, Operation operation) {
    const bool waiting = std::any_of(m_pending.begin(), m_pending.end(),
                                     [&](const Entry& entry) { return entry.key == key; });
    if (waiting && !key.empty()) {
        return;
    }
    Enqueue(Entry{key, std::move(operation)});
}

void CommandQueue::Close(Operation last) {
    if (m_closed) {
        return;
    }
    Enqueue(Entry{std::string(), std::move(last)});
    // Set after enqueueing, since Enqueue drops entries once closed and would otherwise drop last
    // too.
    m_closed = true;
}

void CommandQueue::Hold() {
    m_held = true;
}

void CommandQueue::Resume(Operation first) {
    m_held = false;
    if (first) {
        // Pushed to the front so it runs before everything that waited while held.
        m_pending.push_front(Entry{std::string(), std::move(first)});
    }
    Drain();
}

void CommandQueue::Enqueue(Entry entry) {
    if (m_closed) {
        return;
    }
    m_pending.push_back(std::move(entry));
    Drain();
}

void CommandQueue::Drain() {
    if (m_busy) {
        return;
    }
    BusyScope busy(m_busy);
    // m_held is checked on every turn, so Hold called inside an operation stops the loop once that
    // operation returns.
    while (!m_pending.empty() && !m_held) {
        Operation next = std::move(m_pending.front().operation);
        m_pending.pop_front();
        next();
    }
}

}  // namespace praxora
