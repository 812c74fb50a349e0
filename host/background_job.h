#pragma once

#include <functional>
#include <thread>

namespace praxora {

// One job at a time off the UI thread: a new one starts after the last has ended, and
// Wait blocks until it has. Used for writes that the user's typing must not wait for.
class BackgroundJob {
public:
    BackgroundJob() = default;
    ~BackgroundJob() { Wait(); }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    void Start(std::function<void()> job) {
        Wait();
        m_thread = std::thread(std::move(job));
    }
    void Wait() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    std::thread m_thread;
};

}  // namespace praxora
