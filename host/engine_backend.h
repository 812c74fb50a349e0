#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "host/buffer_protocol.h"
#include "host/engine_wait.h"
#include "host/form_engine.h"

// What a platform's engine backend provides: primitives only. Which scripts run, the
// buffer's statuses, the bounds of every wait, what a late answer means and when the
// view hears of an engine event are CFormEngine's (form_engine_core.h), the settings the
// page runs under are engine_policy.h's.
//
// The primitives, and how each maps onto WebView2 (Windows):
//   start a script in the page's world or an isolated one
//                          ExecuteScriptWithResult, which tells a throw from a value;
//                          WebView2 has no isolated world, so the buffer's requests
//                          go to a host object the page cannot replace
//   move the buffer's bytes
//                          PostSharedBufferToScript, or web messages
//                          (PostWebMessageAsString, WebMessageReceived)
//   navigate               Navigate
//   refuse a navigation    NavigationStarting and FrameNavigationStarting (and
//                          NewWindowRequested), cancelled through their arguments with
//                          the answer of IEngineBackendEvents::OnNavigationStarting
//   print with a dialog    ICoreWebView2_16::Print with the settings the dialog chose,
//                          or ShowPrintUI; the end comes as OnPrintProgress
//   print to PDF           ICoreWebView2_7::PrintToPdf, its completion fills the answer
//   report that the page's process ended
//                          ProcessFailed
//   hand a task to the event loop
//                          PostMessage of a private message to the window
//   pump once              MsgWaitForMultipleObjects, then PeekMessage and dispatch
namespace praxora {

enum class ScriptWorld {
    Page,      // the page's own globals: its functions, as it defines them
    Isolated,  // our world (buffer_protocol::kScriptWorldName), with pristine globals
};

// How long the host waits for the engine's printing; the script bridge's bound is
// CFormEngine's.
namespace engine_bounds {
constexpr std::chrono::milliseconds kPrintToPdf{60'000};
// A job sent from the dialog is usually spooled within seconds; a printer that hangs
// must not keep the form in its packet for long.
constexpr std::chrono::milliseconds kPrintJob{30'000};
// A print dialog left open this long (an engine whose dialog does not hold the caller)
// gives the form back.
constexpr std::chrono::milliseconds kPrintDialog{30 * 60'000};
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

// A print to PDF's answer: true once the file is complete.
struct PdfAnswer : PendingAnswer {
    bool printed = false;
};

// What a print job is to look like: paper from engine_policy, and for a print to a file
// through the dialog, the name and folder it proposes.
struct PrintJobSetup {
    PrintFileProposal proposal;
};

// The engine's callbacks, as a backend reports them: on the UI thread, inside the
// engine's own event. CFormEngine decides a navigation from state and hands all else
// to the event loop.
class IEngineBackendEvents {
public:
    virtual ~IEngineBackendEvents() = default;
    // True refuses the navigation.
    virtual bool OnNavigationStarting(const std::string& url) = 0;
    // A request for a new window; none is ever opened (engine_policy).
    virtual void OnNewWindowRequested(const std::string& url) = 0;
    virtual void OnDocumentComplete(const std::string& url) = 0;
    virtual void OnProcessEnded() = 0;
    virtual void OnPrintProgress(PrintProgress progress) = 0;
};

// The Start calls begin the work and return at once, with a new pending answer (which
// may override Cancel). The backend fills it through AnswerToFill when the engine
// answers, on the UI thread, and never before the call returned. The host owns the
// answer from then on, unless it abandoned it: AnswerToFill frees it then.
class IEngineBackend {
public:
    virtual ~IEngineBackend() = default;

    // Null: events are dropped (the engine is going away).
    virtual void SetEvents(IEngineBackendEvents* events) = 0;

    // True from the moment a navigation of ours commits until the page's process ends.
    virtual bool HasDocument() const = 0;

    virtual void Navigate(const std::string& url) = 0;

    virtual ScriptAnswer* StartScript(const std::string& script, ScriptWorld world) = 0;

    // The buffer's requests (buffer_protocol::kReadMessage, kWriteMessage). The text
    // to write is well-formed UTF-8 without NULs; the backend copies it before it
    // returns. Without an answer from the page's process the status is Failed.
    virtual BufferAnswer* StartBufferRead() = 0;
    virtual BufferAnswer* StartBufferWrite(std::string_view text) = 0;

    // Opens the print dialog for the displayed document; OnPrintProgress follows.
    virtual void StartPrintWithDialog(const PrintJobSetup& setup) = 0;
    virtual PdfAnswer* StartPrintToPdf(const std::string& path) = 0;

    // Runs task on a later turn of the event loop (also in a nested round), after the
    // events already waiting there.
    virtual void PostToEventLoop(std::function<void()> task) = 0;

    // The platform's "pump once" (engine_wait.h).
    virtual void PumpOnce(std::chrono::milliseconds maxWait) = 0;
};

}  // namespace praxora
