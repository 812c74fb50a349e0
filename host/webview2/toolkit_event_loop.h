#pragma once

#include <chrono>
#include <functional>

#include "host/webview2/core/webview2_engine.h"

namespace praxora::webview2 {

// The engine backend's loop inside the toolkit: tasks go to the Windows message loop;
// a round of waiting is a round of the toolkit's own loop while one runs, so menu keys
// and dialog keys pressed meanwhile are translated as they always are.
class CToolkitEventLoop final : public IEventLoop {
public:
    void Post(std::function<void()> task) override;
    void PumpOnce(std::chrono::milliseconds maxWait) override;
};

}  // namespace praxora::webview2
