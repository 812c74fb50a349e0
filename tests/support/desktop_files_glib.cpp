// Where GLib's desktop files are for this process: it decides the data folder once, at
// its first use, whatever the environment says later.
#include <glib.h>

#include "tests/support/desktop_files.h"

namespace praxora::testing {

std::string RecentDocumentsFile() {
    gchar* path = g_build_filename(g_get_user_data_dir(), "recently-used.xbel", nullptr);
    std::string result = path;
    g_free(path);
    return result;
}

}  // namespace praxora::testing
