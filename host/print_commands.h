#pragma once

#include <chrono>

#include "host/form_engine.h"
#include "host/form_session.h"
#include "host/record_document.h"

namespace praxora {

// Printing and its preview: the page turns into its print packet, the engine prints it,
// and the page goes back to the form as the user left it. While the packet is made and
// printed, a busy bar with Cancel shows; Cancel (or Escape) stops waiting and returns to
// the form.
class PrintCommands {
public:
    PrintCommands(FormSession& session, const RecordDocument& document, IFormEngine& engine)
        : m_session(session), m_document(document), m_engine(engine) {}

    // The packet alone; false when the page did not finish it in time.
    bool PreparePrint();
    void Print();
    void PrintPreview();

    // How the engine's print dialog went on; the form comes back once it has ended.
    void OnPrintProgress(PrintProgress progress);

    // The bounds of the waits for the dialog and for a sent job; the engine's unless a
    // test sets others.
    static void SetPrintBoundsForTesting(std::chrono::milliseconds dialog,
                                         std::chrono::milliseconds job);

private:
    PrintFileProposal Proposal();
    // Waits for the dialog's print to end, with the busy bar once a job was sent.
    void AwaitPrintEnd();

    FormSession& m_session;
    const RecordDocument& m_document;
    IFormEngine& m_engine;
    bool m_dialogClosed = false;
    bool m_printEnded = false;
};

}  // namespace praxora
