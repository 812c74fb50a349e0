#include "host/engine_wait.h"

namespace praxora {

WaitOutcome PumpUntil(const PumpOnce& pump, const bool& finished, std::chrono::milliseconds timeout,
                      const bool* stop) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    while (!finished) {
        if (stop != nullptr && *stop) {
            return WaitOutcome::Stopped;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            return WaitOutcome::TimedOut;
        }
        // Rounded up, so a round never wakes just before the deadline and spins.
        pump(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    }
    return WaitOutcome::Finished;
}

}  // namespace praxora
