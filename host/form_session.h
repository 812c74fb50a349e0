#pragma once

#include <string>

#include "host/host_ui.h"
#include "host/script_bridge.h"
#include "storage/file_identity.h"

namespace praxora {

// What the view's command parts share: the page and the windows they work through, and
// the record file the form is bound to.
struct FormSession {
    FormSession(IScriptBridge& scriptBridge, IHostUi& hostUi) : bridge(scriptBridge), ui(hostUi) {}

    IScriptBridge& bridge;
    IHostUi& ui;

    // Full path of the record file the form shows; empty while it has none.
    std::string currentPath;
    // The bound file as it was last read or written here; a Save over it checks first
    // that nobody changed it since.
    FileIdentity recordIdentity;
    // The form page has completed loading and its process runs.
    bool formShown = false;

    void Bind(const std::string& path, const FileIdentity& identity) {
        currentPath = path;
        recordIdentity = identity;
    }
    void Unbind() { Bind(std::string(), FileIdentity{}); }
    // The window title follows the file the form is bound to.
    void UpdateTitle();
};

}  // namespace praxora
