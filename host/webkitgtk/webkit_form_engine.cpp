// The form engine on WebKitGTK: wxWebView shows the page and reports navigations;
// the script bridge and printing use WebKitGTK's own API on the same web view.
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "host/engine_scripts.h"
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
void ConfigureContext(WebKitWebContext* context) {
    ConfigureEngineContext(context);
    LoadBufferExtension(context);
}

gboolean SuppressContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                             gpointer) {
    return TRUE;
}

// Implements the primitives; the script bridge's policy is CEngineScripts'.
class CWebKitFormEngine final : public CFormEngineWindow, private IEngineBackend {
public:
    CWebKitFormEngine(wxWindow* parent, const EngineOptions& options) {
        ConfigureContext(webkit_web_context_get_default());
        m_webView = wxWebView::New(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxWebViewBackendWebKit);
        if (m_webView == nullptr) {
            return;
        }
        m_view = WEBKIT_WEB_VIEW(m_webView->GetNativeBackend());
        ConfigureContext(webkit_web_view_get_context(m_view));
        ConfigureEngineSettings(m_view, options.developerTools);
        if (!options.developerTools) {
            g_signal_connect(m_view, "context-menu", G_CALLBACK(SuppressContextMenu), nullptr);
        }
        if (!InstallLocalOnlyContentFilter(m_view)) {
            // Without the filter the page could reach the network: show nothing.
            m_webView->Destroy();
            m_webView = nullptr;
            m_view = nullptr;
            return;
        }
        m_processEndedHandler = g_signal_connect(
            m_view, "web-process-terminated", G_CALLBACK(&CWebKitFormEngine::OnProcessEnded), this);
        m_webView->Bind(wxEVT_WEBVIEW_NAVIGATING, &CWebKitFormEngine::OnNavigating, this);
        m_webView->Bind(wxEVT_WEBVIEW_NAVIGATED, &CWebKitFormEngine::OnNavigated, this);
        m_webView->Bind(wxEVT_WEBVIEW_LOADED, &CWebKitFormEngine::OnLoaded, this);
        m_webView->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CWebKitFormEngine::OnNewWindow, this);
    }

    ~CWebKitFormEngine() override {
        if (m_view != nullptr && m_processEndedHandler != 0) {
            g_signal_handler_disconnect(m_view, m_processEndedHandler);
        }
        if (m_webView != nullptr) {
            m_webView->Unbind(wxEVT_WEBVIEW_NAVIGATING, &CWebKitFormEngine::OnNavigating, this);
            m_webView->Unbind(wxEVT_WEBVIEW_NAVIGATED, &CWebKitFormEngine::OnNavigated, this);
            m_webView->Unbind(wxEVT_WEBVIEW_LOADED, &CWebKitFormEngine::OnLoaded, this);
            m_webView->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &CWebKitFormEngine::OnNewWindow, this);
        }
    }

    bool IsValid() const { return m_view != nullptr; }

    wxWindow* GetWindow() override { return m_webView; }

    void SetEventSink(IFormEngineEvents* sink) override { m_sink = sink; }

    void Navigate(const std::string& url) override {
        m_navigationRequested = true;
        m_webView->LoadURL(wxString::FromUTF8(url));
    }

    bool RunScript(const std::string& script) override { return m_scripts.RunScript(script); }
    WaitOutcome LastWaitOutcome() const override { return m_scripts.LastWaitOutcome(); }

    ElementLookupStatus LookupBufferElement(BufferElementInfo& element) override {
        return m_scripts.LookupBufferElement(element);
    }

    BufferAccess WriteBuffer(const std::string& text) override {
        return m_scripts.WriteBuffer(text);
    }

    BufferAccess ReadBuffer(std::string& text) override { return m_scripts.ReadBuffer(text); }

    void SetWaitStop(const bool* stop) override { m_scripts.SetStop(stop); }

    void PrintWithDialog(const PrintFileProposal& proposal,
                         const std::function<void()>& jobSent) override {
        PrintWebViewWithDialog(m_view, proposal, jobSent, m_scripts.Stop());
    }

    bool PrintToPdf(const std::string& path) override {
        return PrintWebViewToPdf(m_view, path, engine_bounds::kPrintToPdf, m_scripts.Stop());
    }

private:
    bool HasDocument() const override { return m_hasDocument; }

    ScriptAnswer* StartScript(const std::string& script, ScriptWorld world) override {
        return StartScriptInView(m_view, script, world);
    }

    BufferAnswer* StartBufferRead() override { return StartBufferReadInView(m_view); }

    BufferAnswer* StartBufferWrite(std::string_view text) override {
        return StartBufferWriteInView(m_view, text);
    }

    void PumpOnce(std::chrono::milliseconds maxWait) override { PumpMainLoopOnce(maxWait); }

    // A link that asks for a new window is judged like any navigation; no second
    // window is ever opened, so an ordinary address there goes nowhere.
    void OnNewWindow(wxWebViewEvent& event) {
        if (m_sink != nullptr) {
            m_sink->OnBeforeNavigate(event.GetURL().utf8_string());
        }
    }

    void OnNavigating(wxWebViewEvent& event) {
        if (m_sink != nullptr && m_sink->OnBeforeNavigate(event.GetURL().utf8_string())) {
            event.Veto();
        }
    }

    // The web view starts on a blank page of its own, which may still finish loading
    // after our first navigation has begun; it is no document of ours.
    bool IsOwnDocument(const wxWebViewEvent& event) const {
        return m_navigationRequested && (m_hasDocument || event.GetURL() != "about:blank");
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
        if (m_sink != nullptr) {
            m_sink->OnDocumentComplete(event.GetURL().utf8_string());
        }
    }

    // The page's process ended by itself (crash, memory) or was ended: the document is
    // gone until the next load commits.
    static void OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
        auto* engine = static_cast<CWebKitFormEngine*>(self);
        engine->m_hasDocument = false;
        if (engine->m_sink != nullptr) {
            engine->m_sink->OnPageProcessEnded();
        }
    }

    wxWebView* m_webView = nullptr;
    WebKitWebView* m_view = nullptr;
    gulong m_processEndedHandler = 0;
    IFormEngineEvents* m_sink = nullptr;
    bool m_navigationRequested = false;
    bool m_hasDocument = false;
    CEngineScripts m_scripts{*this};
};

}  // namespace

std::unique_ptr<CFormEngineWindow> CreateFormEngineWindow(wxWindow* parent,
                                                          const EngineOptions& options) {
    auto engine = std::make_unique<CWebKitFormEngine>(parent, options);
    if (!engine->IsValid()) {
        return nullptr;
    }
    return engine;
}

}  // namespace praxora
