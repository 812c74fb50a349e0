#pragma once

#include <string>

#include "host/engine_backend.h"

// NOLINTNEXTLINE(bugprone-reserved-identifier): the library's own name
typedef struct _WebKitWebView WebKitWebView;

namespace praxora {

// The "evaluate a script" primitive on WebKitGTK's own API: starts the script in the
// view's main world or in our isolated one and fills the answer when the engine
// answers (engine_backend.h).
ScriptAnswer* StartScriptInView(WebKitWebView* view, const std::string& script, ScriptWorld world);

}  // namespace praxora
