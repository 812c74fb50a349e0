#include "app/help_window.h"

#include <wx/dialog.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>

#include "app/app_texts.h"
#include "app/help_page.h"

namespace praxora {

namespace {

// Follows links within the page only; the page itself is all there is to show.
class CHelpPage : public wxHtmlWindow {
public:
    explicit CHelpPage(wxWindow* parent) : wxHtmlWindow(parent, wxID_ANY) {}

    void OnLinkClicked(const wxHtmlLinkInfo& link) override {
        const wxString href = link.GetHref();
        if (href.StartsWith("#")) {
            ScrollToAnchor(href.Mid(1));
        }
    }
};

}  // namespace

void ShowHelpWindow(wxWindow* owner) {
    if (wxWindow* shown = wxWindow::FindWindowByName(kHelpWindowName, owner)) {
        shown->Show();
        shown->Raise();
        shown->SetFocus();
        return;
    }
    auto* dialog =
        new wxDialog(owner, wxID_ANY, texts::kHelpCaption, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, kHelpWindowName);
    auto* page = new CHelpPage(dialog);
    page->SetPage(wxString::FromUTF8(HelpPageHtml()));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(page, 1, wxEXPAND);
    column->Add(dialog->CreateStdDialogButtonSizer(wxCLOSE),
                wxSizerFlags().Expand().Border(wxALL, dialog->FromDIP(8)));
    dialog->SetSizer(column);
    // Close, Escape and the title bar's close box put it away until it is asked for again.
    dialog->Bind(
        wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->Hide(); }, wxID_CLOSE);
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent& event) {
        if (event.CanVeto()) {
            event.Veto();
            dialog->Hide();
        } else {
            event.Skip();
        }
    });
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            dialog->Hide();
        } else {
            event.Skip();
        }
    });
    dialog->SetSize(dialog->FromDIP(wxSize(640, 700)));
    dialog->CentreOnParent();
    dialog->Show();
    // The keys scroll the page at once.
    page->SetFocus();
}

}  // namespace praxora
