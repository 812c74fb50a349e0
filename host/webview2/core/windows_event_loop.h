#pragma once

#include <chrono>
#include <functional>
#include <utility>

// The Windows message loop of the UI thread, which the toolkit's loop and every modal
// loop (dialogs, the engine's own) run too.
namespace praxora::webview2 {

// One round: dispatches one message that is ready, else sleeps until one comes or
// maxWait has passed and dispatches it. A quit request seen here is put back for the
// loop that owns it.
void PumpWindowsLoopOnce(std::chrono::milliseconds maxWait);

// Runs task on a later turn of whatever loop dispatches the UI thread's messages, after
// the tasks posted before it: a message to a hidden window of ours. Call it on the UI
// thread.
void PostToWindowsLoop(std::function<void()> task);

}  // namespace praxora::webview2

#include "host/webview2/core/webview2_engine.h"

namespace praxora::webview2 {

// The engine backend's loop on Windows.
class CWindowsEventLoop final : public IEventLoop {
public:
    void Post(std::function<void()> task) override { PostToWindowsLoop(std::move(task)); }
    void PumpOnce(std::chrono::milliseconds maxWait) override { PumpWindowsLoopOnce(maxWait); }
};

}  // namespace praxora::webview2
