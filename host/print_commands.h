#pragma once

#include "host/form_engine.h"
#include "host/form_session.h"

namespace praxora {

// Printing and its preview: the page turns into its print packet, the engine prints it,
// and the page goes back to the form as the user left it. While the packet is made and
// printed, a busy bar with Cancel shows; Cancel (or Escape) stops waiting and returns to
// the form.
class PrintCommands {
public:
    PrintCommands(FormSession& session, IFormEngine& engine)
        : m_session(session), m_engine(engine) {}

    // The packet alone; false when the page did not finish it in time.
    bool PreparePrint();
    void Print();
    void PrintPreview();

private:
    PrintFileProposal Proposal();

    FormSession& m_session;
    IFormEngine& m_engine;
};

}  // namespace praxora
