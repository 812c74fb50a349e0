#pragma once

#include <string>

namespace praxora {

// The name, without extension, a printed file of a form without a record file is given:
// the patient's names joined by hyphens, without the characters a file name cannot hold
// on any of our systems; the usual new-record name when nothing is left.
std::string PrintFileNameFor(const std::string& patientName);

}  // namespace praxora
