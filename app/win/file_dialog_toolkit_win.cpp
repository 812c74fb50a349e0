#include <wx/filedlg.h>
#include <wx/filename.h>

#include "app/file_dialog_toolkit.h"

namespace praxora {

void AddFileDialogPlaces(wxFileDialog& dialog, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        const wxString path = wxString::FromUTF8(folder);
        if (wxFileName::DirExists(path)) {
            dialog.AddShortcut(path);
        }
    }
}

void KeepOutOfRecentDocuments(const std::string&) {
    // The common file dialog records chosen files in the shell's recent items, and
    // wxWidgets offers no way to ask it not to; a Windows machine's check list names this.
}

}  // namespace praxora
