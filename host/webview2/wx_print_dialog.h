#pragma once

#include <optional>

#include "host/webview2/core/webview2_engine.h"

class wxWindow;

namespace praxora::webview2 {

// The system's print dialog through the toolkit, owned by the top-level window of the
// page's window; it starts with the choices of the last print of this run.
class CWxPrintDialog final : public IPrintDialog {
public:
    void SetOwner(wxWindow* owner) { m_owner = owner; }
    std::optional<DialogPrintChoice> Choose(const PrintJobSetup& setup) override;

private:
    wxWindow* m_owner = nullptr;
};

}  // namespace praxora::webview2
