/*
 * Puts the record title of currentPath into the main window's title through the session's ui.
 */
#include "host/form_session.h"

#include "host/window_title.h"

namespace praxora {

void FormSession::UpdateTitle() {
    ui.SetTitle(RecordTitle(currentPath));
}

}  // namespace praxora
