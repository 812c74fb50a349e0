/*
 * Ends a wxWebView's web process by passing its native backend to WebKitGTK; any other window is
 * ignored.
 */
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include "tests/engine/page_process.h"

namespace praxora::testing {

void EndPageProcess(wxWindow* engineWindow) {
    auto* webView = dynamic_cast<wxWebView*>(engineWindow);
    if (webView != nullptr) {
        webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(webView->GetNativeBackend()));
    }
}

}  // namespace praxora::testing
