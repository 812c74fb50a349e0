#pragma once

#include <chrono>

namespace praxora {

// The platform's "pump once" (engine_wait.h) of the toolkit's event loop, for what waits
// outside the engine (tests, benchmarks): made by the engine backend's folder.
void PumpEventLoopOnce(std::chrono::milliseconds maxWait);

}  // namespace praxora
