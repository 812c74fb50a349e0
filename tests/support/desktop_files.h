#pragma once

#include <string>

namespace praxora::testing {

// The desktop's list of recent documents that the toolkit writes for this process.
std::string RecentDocumentsFile();

}  // namespace praxora::testing
