#include "tests/unit/page_location_rows.h"

namespace praxora::testing {

const std::vector<PathRow>& PageLocationRows() {
    static const std::vector<PathRow> rows = {
        {"C:\\Program Files\\Praxora\\Praxora.exe", "C:\\Program Files\\Praxora\\html\\tolv.html"},
        // A program in the root of a drive: the page is in "C:\html", not "C:html".
        {"C:\\Praxora.exe", "C:\\html\\tolv.html"},
        {"\\\\clinic\\apps\\Praxora.exe", "\\\\clinic\\apps\\html\\tolv.html"},
        {"\\\\clinic\\apps\\Praxora\\Praxora.exe", "\\\\clinic\\apps\\Praxora\\html\\tolv.html"},
        {"Praxora.exe", ""},
        {"", ""},
    };
    return rows;
}

}  // namespace praxora::testing
