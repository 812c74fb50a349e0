#pragma once

#include <functional>
#include <string>

#include "host/buffer_protocol.h"
#include "host/engine_wait.h"

namespace praxora {

// Outcome of looking up the exchange buffer element, with the distinctions the
// view's callers need: no place for the result, no document, no lookup by id,
// the lookup's own failure, and success with or without an element.
enum class ElementLookupStatus {
    Found,         // success, with an element
    NotFound,      // success, but the page has no element of that id
    NoPlace,       // the caller gave no place for the element
    NoDocument,    // no document is loaded
    NoLookup,      // the document offers no lookup by id
    LookupFailed,  // the lookup itself failed
};

// What the engine tells about the buffer element it found.
struct BufferElementInfo {
    bool isTextArea = false;
};

// What the print dialog proposes for a print to a file: the document's name, without
// extension, in the given folder (none: the toolkit's own choice).
struct PrintFileProposal {
    std::string documentName;
    std::string folder;
};

// Receives the engine's navigation events on the UI thread.
class IFormEngineEvents {
public:
    virtual ~IFormEngineEvents() = default;
    // Called before every navigation, frames included. Return true to cancel it.
    virtual bool OnBeforeNavigate(const std::string& url) = 0;
    // Called for every document the engine reports completely loaded.
    virtual void OnDocumentComplete(const std::string& url) = 0;
    // Called when the page's process ended (crashed, killed, out of memory): the page
    // is gone and no script runs until it is loaded again.
    virtual void OnPageProcessEnded() = 0;
};

// The one seam between the host and the page's engine. Texts are UTF-8.
// Every call is synchronous from the caller's side and runs on the UI thread.
// An adapter implements the primitives of engine_backend.h and leaves the script
// bridge's calls to CEngineScripts (engine_scripts.h), which holds their policy.
class IFormEngine {
public:
    virtual ~IFormEngine() = default;

    virtual void SetEventSink(IFormEngineEvents* sink) = 0;

    // Starts loading a URL; returns at once, OnDocumentComplete follows later.
    virtual void Navigate(const std::string& url) = 0;

    // Runs a script in the page's main world. True when it ran without throwing.
    virtual bool RunScript(const std::string& script) = 0;
    // How the last wait for the page (a script, a buffer read or write) ended: a call
    // that was Finished but failed threw; TimedOut means the page did not answer in time.
    virtual WaitOutcome LastWaitOutcome() const = 0;

    // Looks up the exchange buffer's element in the current document.
    virtual ElementLookupStatus LookupBufferElement(BufferElementInfo& element) = 0;

    // Replace or read the whole value of the exchange buffer. Texts end at their first NUL.
    virtual BufferAccess WriteBuffer(const std::string& text) = 0;
    virtual BufferAccess ReadBuffer(std::string& text) = 0;

    // While set, every wait for the engine (scripts, the buffer, printing) also ends as
    // soon as *stop is true, as a call that did not finish: the user's Cancel. Null: none.
    virtual void SetWaitStop(const bool* stop) = 0;

    // Prints the displayed document through the engine's print dialog, owned by the
    // window that shows the page. Returns when the dialog was cancelled or the job it sent
    // was handed on; cancelling is silent. jobSent is called when the dialog has sent a
    // job, before it is waited for.
    virtual void PrintWithDialog(const PrintFileProposal& proposal,
                                 const std::function<void()>& jobSent) = 0;

    // Prints the displayed document, as it prints on paper, to a PDF file without any
    // dialog. True once the file is complete; false when printing failed.
    virtual bool PrintToPdf(const std::string& path) = 0;
};

}  // namespace praxora
