#pragma once

#include <string>
#include <vector>

class wxFileDialog;

namespace praxora {

// What the file dialogs need of the toolkit beyond wxWidgets. Each toolkit has its own
// way: the implementation lives in the toolkit's folder.

// Offers the folders among the dialog's places (its side bar), so that one hidden away
// (the Patients folder) can be found again; folders that do not exist are left out.
void AddFileDialogPlaces(wxFileDialog& dialog, const std::vector<std::string>& folders);

// The toolkit lists a file chosen in its dialog among the desktop's recent documents; a
// record's file is named after its patient, so it is taken out again.
void KeepOutOfRecentDocuments(const std::string& path);

}  // namespace praxora
