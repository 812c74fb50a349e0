#pragma once

#include <wx/frame.h>

#include "host/tolv_view_window.h"

namespace praxora {

class CBusyBar;

// The one main window: a menu bar, no toolbar, no status bar; its client area is the
// view, with a bar above it while a long operation runs.
class CMainFrame : public wxFrame {
public:
    CMainFrame(IHostUi& ui, const EngineOptions& engineOptions);

    // False when the engine could not be made; the frame must then be destroyed.
    bool HasView() const { return m_viewWindow != nullptr && m_viewWindow->IsReady(); }
    CTolvView& View() { return m_viewWindow->View(); }
    void FocusPage() { m_viewWindow->FocusPage(); }
    CBusyBar* BusyBar() { return m_busyBar; }

private:
    void OnMenuCommand(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void DestroyWhenIdle();

    CTolvViewWindow* m_viewWindow = nullptr;
    CBusyBar* m_busyBar = nullptr;
    bool m_closeReady = false;
};

}  // namespace praxora
