// The engine backend on Windows: wxWebView's Edge backend makes and shows the WebView2
// view; everything the program does with it goes through CWebView2Engine on the view's
// ICoreWebView2.
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <memory>
#include <string>

#include "host/form_engine_window.h"
#include "host/webview2/core/webview2_engine.h"
#include "host/webview2/toolkit_event_loop.h"
#include "host/webview2/wx_print_dialog.h"
#include "storage/data_folders.h"
#include "storage/win/win_calls.h"

namespace praxora {

namespace {

// How often to look for the engine's view while the toolkit is still making it.
constexpr int kAttachPollMs = 20;

// What the engine keeps (its profile, caches) goes under the private data folder, not
// beside the executable or in the toolkit's default place; and no host name is ever
// resolved, whatever the page asks for. Both are read when the engine's environment is
// made, inside wxWebView::New.
void PrepareEngineEnvironment() {
    const std::string dataFolder = GetAppDataFolder();
    if (!dataFolder.empty()) {
        SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER",
                                win::SystemPath(dataFolder + "/WebView2").c_str());
    }
    SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS",
                            L"--host-resolver-rules=\"MAP * ~NOTFOUND\"");
}

class CWebView2WindowBackend final : public IEngineWindowBackend {
public:
    CWebView2WindowBackend(wxWindow* parent, const EngineOptions& options)
        : m_engine(m_loop, m_printDialog, options.developerTools) {
        PrepareEngineEnvironment();
        m_webView = wxWebView::New(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxWebViewBackendEdge);
        if (m_webView == nullptr) {
            return;
        }
        m_printDialog.SetOwner(m_webView);
        m_engine.SetViewLostHandler([this] { ReplaceView(); });
        m_engine.SetHostKeyHandler([this](const webview2::HostKey& key) { RunMenuKey(key); });
        // wxWidgets 3.2 makes the engine's view asynchronously and tells nobody when it
        // is there; navigations wait in the engine backend until it is.
        m_attachTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TryAttach(); });
        m_attachTimer.Start(kAttachPollMs);
    }

    ~CWebView2WindowBackend() override { m_attachTimer.Stop(); }

    bool IsValid() const { return m_webView != nullptr; }

    wxWindow* GetWindow() override { return m_webView; }

    // wxWidgets' Edge window hands its focus on to the engine's own controller.
    void FocusPage() override { m_webView->SetFocus(); }

    void SetEvents(IEngineBackendEvents* events) override { m_engine.SetEvents(events); }
    bool HasDocument() const override { return m_engine.HasDocument(); }
    void Navigate(const std::string& url) override { m_engine.Navigate(url); }
    ScriptAnswer* StartScript(const std::string& script, ScriptWorld world) override {
        return m_engine.StartScript(script, world);
    }
    BufferAnswer* StartBufferRead() override { return m_engine.StartBufferRead(); }
    BufferAnswer* StartBufferWrite(std::string_view text) override {
        return m_engine.StartBufferWrite(text);
    }
    void StartPrintWithDialog(const PrintJobSetup& setup) override {
        m_engine.StartPrintWithDialog(setup);
    }
    PdfAnswer* StartPrintToPdf(const std::string& path) override {
        return m_engine.StartPrintToPdf(path);
    }
    void PostToEventLoop(std::function<void()> task) override {
        m_engine.PostToEventLoop(std::move(task));
    }
    void PumpOnce(std::chrono::milliseconds maxWait) override { m_engine.PumpOnce(maxWait); }

private:
    void TryAttach() {
        auto* view = static_cast<ICoreWebView2*>(m_webView->GetNativeBackend());
        if (view == nullptr) {
            return;
        }
        m_attachTimer.Stop();
        // A view that cannot be kept off the network is never navigated: it stays empty.
        m_engine.Attach(view);
    }

    // The engine's browser process ended: its view never works again. A new one takes
    // its place in the layout, and the page is loaded there once it is attached.
    void ReplaceView() {
        wxWindow* parent = m_webView->GetParent();
        wxWebView* replacement =
            wxWebView::New(parent, wxID_ANY, wxString(), m_webView->GetPosition(),
                           m_webView->GetSize(), wxWebViewBackendEdge);
        if (replacement == nullptr) {
            return;  // the form stays gone; the view's commands fail as without a page
        }
        m_attachTimer.Stop();
        m_engine.Detach();
        if (wxSizer* sizer = parent->GetSizer()) {
            sizer->Replace(m_webView, replacement);
        }
        m_webView->Destroy();
        m_webView = replacement;
        m_printDialog.SetOwner(m_webView);
        parent->Layout();
        m_attachTimer.Start(kAttachPollMs);
    }

    // A key the page left alone that is a menu item's key runs that item, as it would
    // with the focus outside the page: the engine keeps all keys from the window.
    void RunMenuKey(const webview2::HostKey& key) {
        auto* frame = wxDynamicCast(wxGetTopLevelParent(m_webView), wxFrame);
        if (frame == nullptr || frame->GetMenuBar() == nullptr) {
            return;
        }
        const int flags = (key.ctrl ? wxACCEL_CTRL : 0) | (key.alt ? wxACCEL_ALT : 0) |
                          (key.shift ? wxACCEL_SHIFT : 0);
        const int code = ToolkitKeyCode(key.virtualKey);
        const wxMenuBar* bar = frame->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
            if (const wxMenuItem* item = MenuItemForKey(bar->GetMenu(i), flags, code)) {
                wxCommandEvent command(wxEVT_MENU, item->GetId());
                command.SetEventObject(frame);
                frame->GetEventHandler()->ProcessEvent(command);
                return;
            }
        }
    }

    // The toolkit's code for a Windows virtual key: letters and digits are their
    // characters, function keys have codes of their own.
    static int ToolkitKeyCode(int virtualKey) {
        if (virtualKey >= VK_F1 && virtualKey <= VK_F24) {
            return WXK_F1 + (virtualKey - VK_F1);
        }
        return virtualKey;
    }

    static const wxMenuItem* MenuItemForKey(const wxMenu* menu, int flags, int code) {
        for (const wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSubMenu()) {
                if (const wxMenuItem* found = MenuItemForKey(item->GetSubMenu(), flags, code)) {
                    return found;
                }
                continue;
            }
            const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            if (accel && accel->GetFlags() == flags && accel->GetKeyCode() == code &&
                item->IsEnabled()) {
                return item;
            }
        }
        return nullptr;
    }

    webview2::CToolkitEventLoop m_loop;
    webview2::CWxPrintDialog m_printDialog;
    webview2::CWebView2Engine m_engine;
    wxWebView* m_webView = nullptr;
    wxTimer m_attachTimer;
};

}  // namespace

std::unique_ptr<IEngineWindowBackend> CreateEngineWindowBackend(wxWindow* parent,
                                                                const EngineOptions& options) {
    // Without the WebView2 Runtime the toolkit would still make a view that never works.
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendEdge)) {
        return nullptr;
    }
    auto backend = std::make_unique<CWebView2WindowBackend>(parent, options);
    if (!backend->IsValid()) {
        return nullptr;
    }
    return backend;
}

}  // namespace praxora
