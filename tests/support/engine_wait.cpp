// Waiting on the toolkit's event loop through the platform's own "pump once".
#include "tests/support/engine_wait.h"

#include <algorithm>

#include "host/event_loop.h"

namespace praxora::testing {

bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    bool finished = done();
    while (!finished && Clock::now() < deadline) {
        // Short rounds, so that a condition set by something other than an event (a
        // thread, a timer of the test) is noticed soon.
        PumpEventLoopOnce(
            std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                     std::chrono::milliseconds(10)));
        finished = done();
    }
    return finished;
}

void RunLoopFor(std::chrono::milliseconds duration) {
    RunLoopUntil([] { return false; }, duration);
}

}  // namespace praxora::testing
