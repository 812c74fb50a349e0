#pragma once

#include "host/form_engine.h"
#include "host/form_session.h"

namespace praxora {

// Printing and its preview: the page turns into its print packet, the engine prints it,
// and the page goes back to the form as the user left it.
class PrintCommands {
public:
    PrintCommands(FormSession& session, IFormEngine& engine)
        : m_session(session), m_engine(engine) {}

    void PreparePrint();
    void Print();
    void PrintPreview();

private:
    FormSession& m_session;
    IFormEngine& m_engine;
};

}  // namespace praxora
