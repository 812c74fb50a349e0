/*
 * POSIX rows: the page is html/tolv.html in the program's own folder, even at the root; a bare
 * name or an empty path expects none.
 */
#include "tests/unit/page_location_rows.h"

namespace praxora::testing {

const std::vector<PathRow>& PageLocationRows() {
    static const std::vector<PathRow> rows = {
        {"/opt/praxora/praxora", "/opt/praxora/html/tolv.html"},
        {"/praxora", "/html/tolv.html"},
        {"praxora", ""},
        {"", ""},
    };
    return rows;
}

}  // namespace praxora::testing
