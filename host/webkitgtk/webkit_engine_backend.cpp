// The engine backend on WebKitGTK: wxWebView shows the page and reports navigations;
// scripts, the buffer and printing use WebKitGTK's own API on the same web view.
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/engine_policy.h"
#include "host/form_engine_window.h"
#include "host/webkitgtk/main_loop_wait.h"
#include "host/webkitgtk/webkit_buffer_channel.h"
#include "host/webkitgtk/webkit_content_filter.h"
#include "host/webkitgtk/webkit_engine_settings.h"
#include "host/webkitgtk/webkit_printing.h"
#include "host/webkitgtk/webkit_script_runner.h"

namespace praxora {

namespace {

// The page runner shares these settings; the buffer extension is the program's own.
void ConfigureContext(WebKitWebContext* context, const std::string& programFolder) {
    ConfigureEngineContext(context);
    LoadBufferExtension(context, programFolder);
}

gboolean SuppressContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                             gpointer) {
    return TRUE;
}

class CWebKitEngineBackend final : public IEngineWindowBackend {
public:
    CWebKitEngineBackend(wxWindow* parent, const EngineOptions& options) {
        ConfigureContext(webkit_web_context_get_default(), options.programFolder);
        m_webView = wxWebView::New(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxWebViewBackendWebKit);
        if (m_webView == nullptr) {
            return;
        }
        m_view = WEBKIT_WEB_VIEW(m_webView->GetNativeBackend());
        ConfigureContext(webkit_web_view_get_context(m_view), options.programFolder);
        const auto developer = engine_policy::DeveloperTools(options.developerTools);
        ConfigureEngineSettings(m_view, developer.inspector);
        if (!developer.contextMenu) {
            g_signal_connect(m_view, "context-menu", G_CALLBACK(SuppressContextMenu), nullptr);
        }
        if (!InstallLocalOnlyContentFilter(m_view)) {
            // Without the filter the page could reach the network: show nothing.
            m_webView->Destroy();
            m_webView = nullptr;
            m_view = nullptr;
            return;
        }
        m_processEndedHandler =
            g_signal_connect(m_view, "web-process-terminated",
                             G_CALLBACK(&CWebKitEngineBackend::OnProcessEnded), this);
        m_webView->Bind(wxEVT_WEBVIEW_NAVIGATING, &CWebKitEngineBackend::OnNavigating, this);
        m_webView->Bind(wxEVT_WEBVIEW_NAVIGATED, &CWebKitEngineBackend::OnNavigated, this);
        m_webView->Bind(wxEVT_WEBVIEW_LOADED, &CWebKitEngineBackend::OnLoaded, this);
        m_webView->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CWebKitEngineBackend::OnNewWindow, this);
    }

    ~CWebKitEngineBackend() override {
        if (m_view != nullptr && m_processEndedHandler != 0) {
            g_signal_handler_disconnect(m_view, m_processEndedHandler);
        }
        if (m_webView != nullptr) {
            m_webView->Unbind(wxEVT_WEBVIEW_NAVIGATING, &CWebKitEngineBackend::OnNavigating, this);
            m_webView->Unbind(wxEVT_WEBVIEW_NAVIGATED, &CWebKitEngineBackend::OnNavigated, this);
            m_webView->Unbind(wxEVT_WEBVIEW_LOADED, &CWebKitEngineBackend::OnLoaded, this);
            m_webView->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &CWebKitEngineBackend::OnNewWindow, this);
        }
    }

    bool IsValid() const { return m_view != nullptr; }

    wxWindow* GetWindow() override { return m_webView; }

    // wxWebView's focus goes to the scrolled window around the web view, which passes
    // no keys on: the web view itself takes the focus.
    void FocusPage() override { gtk_widget_grab_focus(GTK_WIDGET(m_view)); }

    void SetEvents(IEngineBackendEvents* events) override { m_events = events; }

    bool HasDocument() const override { return m_hasDocument; }

    void Navigate(const std::string& url) override {
        m_navigationRequested = true;
        m_webView->LoadURL(wxString::FromUTF8(url));
    }

    ScriptAnswer* StartScript(const std::string& script, ScriptWorld world) override {
        return StartScriptInView(m_view, script, world);
    }

    BufferAnswer* StartBufferRead() override { return StartBufferReadInView(m_view); }

    BufferAnswer* StartBufferWrite(std::string_view text) override {
        return StartBufferWriteInView(m_view, text);
    }

    void StartPrintWithDialog(const PrintJobSetup& setup) override {
        m_dialogPrint.Start(m_view, setup.proposal, [this](PrintProgress progress) {
            if (m_events != nullptr) {
                m_events->OnPrintProgress(progress);
            }
        });
    }

    PdfAnswer* StartPrintToPdf(const std::string& path) override {
        return StartWebViewPrintToPdf(m_view, path);
    }

    void PostToEventLoop(std::function<void()> task) override { PostToMainLoop(std::move(task)); }

    void PumpOnce(std::chrono::milliseconds maxWait) override { PumpMainLoopOnce(maxWait); }

private:
    void OnNewWindow(wxWebViewEvent& event) {
        if (m_events != nullptr) {
            m_events->OnNewWindowRequested(event.GetURL().utf8_string());
        }
    }

    void OnNavigating(wxWebViewEvent& event) {
        if (m_events != nullptr && m_events->OnNavigationStarting(event.GetURL().utf8_string())) {
            event.Veto();
        }
    }

    // The web view starts on a blank page of its own, which may still finish loading
    // after our first navigation has begun; it is no document of ours.
    bool IsOwnDocument(const wxWebViewEvent& event) const {
        return m_navigationRequested &&
               (m_hasDocument || !engine_policy::IsStartPage(event.GetURL().utf8_string()));
    }

    // A document exists from the moment a navigation of ours commits.
    void OnNavigated(wxWebViewEvent& event) {
        if (IsOwnDocument(event)) {
            m_hasDocument = true;
        }
    }

    void OnLoaded(wxWebViewEvent& event) {
        if (!IsOwnDocument(event)) {
            return;
        }
        m_hasDocument = true;
        if (m_events != nullptr) {
            m_events->OnDocumentComplete(event.GetURL().utf8_string());
        }
    }

    // The page's process ended by itself (crash, memory) or was ended: the document is
    // gone until the next load commits.
    static void OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
        auto* backend = static_cast<CWebKitEngineBackend*>(self);
        backend->m_hasDocument = false;
        if (backend->m_events != nullptr) {
            backend->m_events->OnProcessEnded();
        }
    }

    wxWebView* m_webView = nullptr;
    WebKitWebView* m_view = nullptr;
    gulong m_processEndedHandler = 0;
    IEngineBackendEvents* m_events = nullptr;
    bool m_navigationRequested = false;
    bool m_hasDocument = false;
    DialogPrint m_dialogPrint;
};

}  // namespace

std::unique_ptr<IEngineWindowBackend> CreateEngineWindowBackend(wxWindow* parent,
                                                                const EngineOptions& options) {
    auto backend = std::make_unique<CWebKitEngineBackend>(parent, options);
    if (!backend->IsValid()) {
        return nullptr;
    }
    return backend;
}

}  // namespace praxora
