#pragma once

#include <vector>

namespace praxora::testing {

struct PathRow {
    const char* path;
    const char* expected;
};

// Program paths as this system writes them and where the form page is expected beside
// each: roots, drives and shares where the system has them. Defined per OS.
const std::vector<PathRow>& PageLocationRows();

}  // namespace praxora::testing
