#include <wx/webview.h>

#include "app/engine_runtime.h"
#include "host/win/platform_texts_win.h"

namespace praxora {

// The WebView2 Runtime is installed apart from the program. Without it the Edge backend
// still makes a view, one that never shows anything, so the loader is asked first; a
// missing WebView2Loader.dll reads the same way.
std::string MissingEngineRuntime() {
    if (wxWebView::IsBackendAvailable(wxWebViewBackendEdge)) {
        return {};
    }
    return texts::kWebView2RuntimeMissing;
}

}  // namespace praxora
