#include "app/startup_view.h"

#include "host/host_ui.h"
#include "host/tolv_view.h"
#include "host/window_title.h"
#include "storage/paths.h"

namespace praxora {

std::string PrepareStartupView(CTolvView& view, IHostUi& ui, const CommandLine& commandLine) {
    // The title names no file until the form shows one: opening sets it.
    ui.SetTitle(StartupTitle());
    if (!commandLine.filePath) {
        return {};
    }
    // Absolute now: the title, a later Save and the recent files must not depend on
    // the folder the program happens to run in.
    std::string path = MakeAbsolutePath(*commandLine.filePath);
    view.OpenRecordOnceLoaded(path);
    return path;
}

}  // namespace praxora
