/*
 * Waits up to maxWait for input, then dispatches every message already queued, not just one.
 */
#include <windows.h>

#include "host/event_loop.h"

namespace praxora {

void PumpEventLoopOnce(std::chrono::milliseconds maxWait) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(maxWait.count()), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace praxora
