#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "host/buffer_protocol.h"
#include "host/engine_wait.h"

// What a platform's engine adapter provides: primitives only. Which scripts run, the
// buffer's statuses, the bounds of every wait and what a late answer means are the
// host's (engine_scripts.h, engine_wait.h, buffer_protocol.h, page_contract.h).
//
// The primitives, and how each maps onto WebView2 (Windows, not written yet):
//   evaluate a script in the page's world or an isolated one
//                          ExecuteScriptWithResult, which tells a throw from a value;
//                          WebView2 has no isolated world, so the buffer's scripts run
//                          against a host object the page cannot replace
//   send and receive the buffer's bytes
//                          PostSharedBufferToScript, or web messages
//                          (PostWebMessageAsString, WebMessageReceived)
//   navigate and refuse navigations away from the form page (IFormEngine::Navigate,
//   IFormEngineEvents::OnBeforeNavigate)
//                          Navigate; NavigationStarting and FrameNavigationStarting,
//                          cancelled through their event arguments
//   print with the system's dialog (IFormEngine::PrintWithDialog)
//                          ShowPrintUI
//   print to a PDF file (IFormEngine::PrintToPdf)
//                          PrintToPdf
//   report that the page's process died (IFormEngineEvents::OnPageProcessEnded)
//                          ProcessFailed
//   pump the event loop once (engine_wait.h)
//                          MsgWaitForMultipleObjects, then PeekMessage and dispatch
namespace praxora {

enum class ScriptWorld {
    Page,      // the page's own globals: its functions, as it defines them
    Isolated,  // our world (buffer_protocol::kScriptWorldName), with pristine globals
};

// How long the host waits for the engine's printing; the script bridge's bound is
// CEngineScripts'.
namespace engine_bounds {
constexpr std::chrono::milliseconds kPrintToPdf{60'000};
// A job sent from the dialog is usually spooled within seconds; a printer that hangs
// must not keep the form in its packet for long.
constexpr std::chrono::milliseconds kPrintJob{30'000};
}  // namespace engine_bounds

// A script's answer: whether it ran without throwing, and its value when that is a
// string.
struct ScriptAnswer : PendingAnswer {
    bool ran = false;
    bool answeredText = false;
    std::string text;
};

// A buffer request's answer: its status, and for a read that was Done, the value's
// UTF-8 bytes up to its first NUL.
struct BufferAnswer : PendingAnswer {
    BufferAccess status = BufferAccess::Failed;
    std::string text;
};

// The calls below start the work and return at once, with a new pending answer (which
// may override Cancel). The adapter fills it through AnswerToFill when the engine
// answers, on the UI thread, and never before the call returned. The host owns the
// answer from then on, unless it abandoned it: AnswerToFill frees it then.
class IEngineBackend {
public:
    virtual ~IEngineBackend() = default;

    // True from the moment a navigation of ours commits until the page's process ends.
    virtual bool HasDocument() const = 0;

    virtual ScriptAnswer* StartScript(const std::string& script, ScriptWorld world) = 0;

    // The buffer's requests (buffer_protocol::kReadMessage, kWriteMessage). The text
    // to write is well-formed UTF-8 without NULs; the adapter copies it before it
    // returns. Without an answer from the page's process the status is Failed.
    virtual BufferAnswer* StartBufferRead() = 0;
    virtual BufferAnswer* StartBufferWrite(std::string_view text) = 0;

    // The platform's "pump once" (engine_wait.h).
    virtual void PumpOnce(std::chrono::milliseconds maxWait) = 0;
};

}  // namespace praxora
