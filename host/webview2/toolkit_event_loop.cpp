#include "host/webview2/toolkit_event_loop.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <utility>

#include "host/event_loop.h"
#include "host/webview2/core/windows_event_loop.h"

namespace praxora {

namespace webview2 {

void CToolkitEventLoop::Post(std::function<void()> task) {
    PostToWindowsLoop(std::move(task));
}

void CToolkitEventLoop::PumpOnce(std::chrono::milliseconds maxWait) {
    PumpEventLoopOnce(maxWait);
}

}  // namespace webview2

void PumpEventLoopOnce(std::chrono::milliseconds maxWait) {
    // Work the toolkit deferred (CallAfter) runs in a nested round too, as it does from
    // GTK's idle source on Linux.
    if (wxTheApp != nullptr && wxTheApp->HasPendingEvents()) {
        wxTheApp->ProcessPendingEvents();
        return;
    }
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        const auto wait = std::max<std::chrono::milliseconds::rep>(maxWait.count(), 0);
        loop->DispatchTimeout(static_cast<unsigned long>(wait));
        return;
    }
    webview2::PumpWindowsLoopOnce(maxWait);
}

}  // namespace praxora
