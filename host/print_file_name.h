#pragma once

#include <string>

namespace praxora {

// A text made fit to be (part of) a file name on all our systems: runs of white space become
// one hyphen, characters a file name cannot hold are left out, the length is bounded, and no
// dot or hyphen is left at either end. Empty when nothing is left.
std::string FileNamePartOf(const std::string& text);

// The name, without extension, a printed file of a form without a record file is given:
// the patient's names as FileNamePartOf makes them; the usual new-record name when nothing
// is left.
std::string PrintFileNameFor(const std::string& patientName);

}  // namespace praxora
