#pragma once

#include "host/form_session.h"

namespace praxora {

// The civil surgeon's clinic defaults: saved from the form into the data folder, and
// applied to it.
class SurgeonDefaults {
public:
    explicit SurgeonDefaults(FormSession& session) : m_session(session) {}

    void Save();
    // announce: a toast says the defaults were applied (not for the silent ones).
    void Apply(bool announce);
    // True when the form is a new form with the saved defaults and nothing else, or an
    // empty one: nothing in it needs keeping. Uses the buffer.
    bool FormHoldsOnlySavedDefaults();

private:
    FormSession& m_session;
};

}  // namespace praxora
