#include "host/webview2/wx_print_dialog.h"

#include <wx/cmndata.h>
#include <wx/printdlg.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "host/engine_policy.h"

namespace praxora::webview2 {

namespace {

// The form's packet is a few pages; the dialog wants some upper bound for its range.
constexpr int kMostPages = 999;

wxPrintData& LastPrintData() {
    static wxPrintData data;
    return data;
}

COREWEBVIEW2_PRINT_DUPLEX DuplexOf(wxDuplexMode mode) {
    switch (mode) {
        case wxDUPLEX_SIMPLEX:
            return COREWEBVIEW2_PRINT_DUPLEX_ONE_SIDED;
        case wxDUPLEX_HORIZONTAL:  // flipped on the short edge
            return COREWEBVIEW2_PRINT_DUPLEX_TWO_SIDED_SHORT_EDGE;
        case wxDUPLEX_VERTICAL:  // flipped on the long edge
            return COREWEBVIEW2_PRINT_DUPLEX_TWO_SIDED_LONG_EDGE;
    }
    return COREWEBVIEW2_PRINT_DUPLEX_DEFAULT;
}

}  // namespace

std::optional<DialogPrintChoice> CWxPrintDialog::Choose(const PrintJobSetup&) {
    // The engine's own print path names the job after the page's title; what the host
    // proposes for a print to a file is left to the printer that asks for the file.
    wxPrintDialogData data(engine_policy::kRememberLastPrintSettings ? LastPrintData()
                                                                     : wxPrintData());
    data.SetMinPage(1);
    data.SetMaxPage(kMostPages);
    data.SetFromPage(1);
    data.SetToPage(kMostPages);
    data.SetAllPages(true);
    data.EnablePageNumbers(true);
    data.EnableSelection(false);
    data.EnablePrintToFile(false);
    wxWindow* parent = m_owner != nullptr ? wxGetTopLevelParent(m_owner) : nullptr;
    wxPrintDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    // wxPrintDialogData offers its print data only to a caller that may change it.
    wxPrintDialogData& chosen = dialog.GetPrintDialogData();
    const wxPrintData& print = chosen.GetPrintData();
    LastPrintData() = print;

    DialogPrintChoice choice;
    choice.printerName = print.GetPrinterName().ToStdWstring();
    choice.copies = chosen.GetNoCopies();
    choice.collation = chosen.GetCollate() ? COREWEBVIEW2_PRINT_COLLATION_COLLATED
                                           : COREWEBVIEW2_PRINT_COLLATION_UNCOLLATED;
    choice.colorMode = print.GetColour() ? COREWEBVIEW2_PRINT_COLOR_MODE_COLOR
                                         : COREWEBVIEW2_PRINT_COLOR_MODE_GRAYSCALE;
    choice.duplex = DuplexOf(print.GetDuplex());
    if (!chosen.GetAllPages()) {
        choice.pageRanges =
            wxString::Format("%d-%d", chosen.GetFromPage(), chosen.GetToPage()).ToStdWstring();
    }
    return choice;
}

}  // namespace praxora::webview2
