#pragma once

#include "host/host_ui.h"
#include "host/script_bridge.h"

namespace praxora {

// What the view's command parts share: the page and the windows they work through.
struct FormSession {
    FormSession(IScriptBridge& scriptBridge, IHostUi& hostUi) : bridge(scriptBridge), ui(hostUi) {}

    IScriptBridge& bridge;
    IHostUi& ui;

    // The form page has completed loading and its process runs.
    bool formShown = false;
};

}  // namespace praxora
