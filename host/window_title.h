#pragma once

#include <string>

namespace praxora {

// The title at start, before any record is open: "Praxora - Tolv Patient Files". A file
// named on the command line is not in it: the title changes when the form shows it.
std::string StartupTitle();

// The title after a record command: "Praxora", and " - " with the record file's name
// when the form is bound to one, followed by " (read-only)" when it cannot be saved over.
std::string RecordTitle(const std::string& currentRecordPath, bool readOnly = false);

// The print preview's title: "Print Preview", and " - " with the record file's name when
// the form is bound to one.
std::string PreviewTitle(const std::string& currentRecordPath);

}  // namespace praxora
