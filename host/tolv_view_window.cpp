/*
 * Builds the form panel: makes the engine window, lays it out to fill the panel, then makes the
 * view over it. If the engine cannot be made, no view exists and IsReady stays false. The
 * destructor cuts the engine's events off before the members go.
 */
#include "host/tolv_view_window.h"

#include <wx/sizer.h>

#include <utility>

namespace praxora {

CTolvViewWindow::CTolvViewWindow(wxWindow* parent, IHostUi& ui, const EngineOptions& engineOptions,
                                 CTolvView::Options viewOptions)
    : wxPanel(parent, wxID_ANY) {
    EngineOptions options = engineOptions;
    // Options given by the caller win; the executable's folder is used only when they name no
    // program folder.
    if (options.programFolder.empty() && viewOptions.executablePath) {
        options.programFolder = RemoveLastComponent(*viewOptions.executablePath);
    }
    m_engine = CreateFormEngineWindow(this, options);
    if (!m_engine) {
        return;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_engine->GetWindow(), 1, wxEXPAND);
    SetSizer(sizer);
    m_view = std::make_unique<CTolvView>(*m_engine, ui, std::move(viewOptions));
}

void CTolvViewWindow::FocusPage() {
    if (m_engine) {
        m_engine->FocusPage();
    }
}

CTolvViewWindow::~CTolvViewWindow() {
    // The engine's events must not reach a view that is gone.
    if (m_engine) {
        m_engine->SetEventSink(nullptr);
    }
}

}  // namespace praxora
