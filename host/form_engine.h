#pragma once

#include <chrono>
#include <string>

#include "host/buffer_protocol.h"
#include "host/engine_wait.h"

namespace praxora {

// What the print dialog proposes for a print to a file: the document's name, without
// extension, in the given folder (none: the toolkit's own choice).
struct PrintFileProposal {
    std::string documentName;
    std::string folder;
};

// How a print through the engine's dialog goes on after it started.
enum class PrintProgress {
    JobSent,    // the dialog closed and sent a job; its end follows
    Cancelled,  // the dialog closed without printing: the end
    HandedOn,   // the job was handed to the printer: the end
    Failed,     // the engine could not print: the end
};

// The engine's events, as the view receives them. Every one of them but the
// navigation's decision is handled on a later turn of the event loop, never inside the
// engine's own callback, so a handler may run scripts and wait for the page.
class IFormEngineEvents {
public:
    virtual ~IFormEngineEvents() = default;
    // Before every navigation, frames and new-window requests included, inside the
    // engine's callback: decides from state alone (no script, no wait) whether to
    // refuse it. True refuses.
    virtual bool OnBeforeNavigate(const std::string& url) = 0;
    // A navigation refused above, handled from the event loop: a command link's command
    // or a dropped record file runs here.
    virtual void OnNavigationRefused(const std::string& url) = 0;
    // Every document the engine reports completely loaded.
    virtual void OnDocumentComplete(const std::string& url) = 0;
    // The page's process ended (crashed, killed, out of memory): the page is gone and
    // no script runs until it is loaded again.
    virtual void OnPageProcessEnded() = 0;
    // A print through the engine's dialog went on (PrintWithDialog).
    virtual void OnPrintProgress(PrintProgress progress) = 0;
};

// The one seam between the view and the page's engine, as the view sees it. Texts are
// UTF-8. Calls run on the UI thread; those that wait for the page run the event loop in
// nested rounds meanwhile (engine_wait.h). Implemented once, by CFormEngine, over a
// platform's backend (engine_backend.h).
class IFormEngine {
public:
    virtual ~IFormEngine() = default;

    virtual void SetEventSink(IFormEngineEvents* sink) = 0;

    // Starts loading a URL; returns at once, OnDocumentComplete follows later.
    virtual void Navigate(const std::string& url) = 0;

    // Runs a script in the page's main world. True when it ran without throwing.
    virtual bool RunScript(const std::string& script) = 0;
    // How the last wait for the page (a script, a buffer read or write, a print to PDF)
    // ended: a call that Finished but failed threw; TimedOut: the page did not answer.
    virtual WaitOutcome LastWaitOutcome() const = 0;

    // Replace or read the whole value of the exchange buffer. Texts end at their first NUL.
    virtual BufferAccess WriteBuffer(const std::string& text) = 0;
    virtual BufferAccess ReadBuffer(std::string& text) = 0;

    // While set, every wait for the engine (scripts, the buffer, printing, WaitUntil)
    // also ends as soon as *stop is true, as a call that did not finish: the user's
    // Cancel. Null: none.
    virtual void SetWaitStop(const bool* stop) = 0;

    // Runs the event loop until done is true, the bound has passed or the stop came true.
    virtual WaitOutcome WaitUntil(const bool& done, std::chrono::milliseconds bound) = 0;

    // Starts printing the displayed document through the engine's print dialog, owned
    // by the window that shows the page, and returns (an engine whose dialog is modal
    // returns once it closed). OnPrintProgress tells how it goes on: JobSent, then
    // HandedOn or Failed; or Cancelled.
    virtual void PrintWithDialog(const PrintFileProposal& proposal) = 0;

    // Prints the displayed document, as it prints on paper, to a PDF file without any
    // dialog. True once the file is complete; false when printing failed, did not end
    // within its bound or the stop came true.
    virtual bool PrintToPdf(const std::string& path) = 0;
};

}  // namespace praxora
