#include "app/main_frame.h"

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sizer.h>

#include "app/app_texts.h"
#include "app/busy_bar.h"
#include "app/main_menu.h"
#include "host/commands.h"
#include "packaging/icon_images.h"

namespace praxora {

namespace {

wxIconBundle ProgramIcons() {
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);  // the icon images are PNG
    }
    wxIconBundle icons;
    size_t count = 0;
    const IconImage* images = IconImages(count);
    for (size_t i = 0; i < count; ++i) {
        wxMemoryInputStream stream(images[i].png, images[i].length);
        wxImage image;
        if (image.LoadFile(stream, wxBITMAP_TYPE_PNG)) {
            wxIcon icon;
            icon.CopyFromBitmap(wxBitmap(image));
            icons.AddIcon(icon);
        }
    }
    return icons;
}

}  // namespace

CMainFrame::CMainFrame(IHostUi& ui, const EngineOptions& engineOptions)
    : wxFrame(nullptr, wxID_ANY, texts::kAppTitle) {
    SetIcons(ProgramIcons());
    SetMenuBar(CreateMainMenuBar());
    m_viewWindow = new CTolvViewWindow(this, ui, engineOptions,
                                       CTolvView::Options{std::nullopt, std::nullopt});
    if (!m_viewWindow->IsReady()) {
        m_viewWindow->Destroy();
        m_viewWindow = nullptr;
        return;
    }
    m_busyBar = new CBusyBar(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_busyBar, 0, wxEXPAND);
    column->Add(m_viewWindow, 1, wxEXPAND);
    SetSizer(column);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &CMainFrame::OnCharHook, this);
    Bind(wxEVT_MENU, &CMainFrame::OnMenuCommand, this);
}

void CMainFrame::OnMenuCommand(wxCommandEvent& event) {
    const Command* command = CommandForMenuId(CommandIdForMenuItem(event.GetId()));
    if (command == nullptr) {
        event.Skip();
        return;
    }
    View().PostCommand(*command);
}

void CMainFrame::OnCharHook(wxKeyEvent& event) {
    // While a long operation runs, Escape cancels it; otherwise it belongs to the page.
    if (event.GetKeyCode() == WXK_ESCAPE && m_busyBar != nullptr && m_busyBar->IsActive()) {
        m_busyBar->Cancel();
        return;
    }
    event.Skip();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    if (!HasView() || m_closeReady) {
        Destroy();
        return;
    }
    // An operation of the view may be waiting for the engine in a nested main loop; the
    // window must outlive it. The view closes once the operations already asked for have
    // run and the form's recovery copy is up to date, then the window goes, from the
    // event loop and never inside a wait.
    event.Veto(event.CanVeto());
    View().RequestClose([this] {
        m_closeReady = true;
        CallAfter([this] { DestroyWhenIdle(); });
    });
}

void CMainFrame::DestroyWhenIdle() {
    if (View().IsBusy()) {
        CallAfter([this] { DestroyWhenIdle(); });
        return;
    }
    Destroy();
}

}  // namespace praxora
