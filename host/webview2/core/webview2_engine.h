#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/engine_backend.h"
#include "host/webview2/core/buffer_messages.h"
#include "host/webview2/core/com.h"

namespace praxora::webview2 {

// What the system's print dialog chose, as the engine's print settings take it.
struct DialogPrintChoice {
    std::wstring printerName;
    int copies = 1;
    COREWEBVIEW2_PRINT_COLLATION collation = COREWEBVIEW2_PRINT_COLLATION_DEFAULT;
    COREWEBVIEW2_PRINT_COLOR_MODE colorMode = COREWEBVIEW2_PRINT_COLOR_MODE_DEFAULT;
    COREWEBVIEW2_PRINT_DUPLEX duplex = COREWEBVIEW2_PRINT_DUPLEX_DEFAULT;
    std::wstring pageRanges;  // "2-3", empty for all pages
};

// The system's print dialog, owned by the window that shows the page. Modal: returns
// once closed; nothing when the user cancelled it.
class IPrintDialog {
public:
    virtual ~IPrintDialog() = default;
    virtual std::optional<DialogPrintChoice> Choose(const PrintJobSetup& setup) = 0;
};

// The loop the backend hands work to and waits in.
class IEventLoop {
public:
    virtual ~IEventLoop() = default;
    virtual void Post(std::function<void()> task) = 0;
    virtual void PumpOnce(std::chrono::milliseconds maxWait) = 0;
};

// The engine backend over a WebView2 ICoreWebView2, whoever made it. Every engine event
// is passed on to IEngineBackendEvents at once and nothing else is done inside it
// (CFormEngine hands it to the event loop); a navigation is answered from that call.
// Until Attach, navigations wait and there is no document.
class CWebView2Engine final : public IEngineBackend {
public:
    CWebView2Engine(IEventLoop& loop, IPrintDialog& printDialog, bool developerTools);
    ~CWebView2Engine() override;
    CWebView2Engine(const CWebView2Engine&) = delete;
    CWebView2Engine& operator=(const CWebView2Engine&) = delete;

    // Takes the engine's view: settings, the local-only filter, the buffer's document
    // script and the event handlers. False when the view cannot be kept off the network
    // or its settings cannot be set: it is then never navigated.
    bool Attach(ICoreWebView2* view);
    // Lets the view go (its browser process ended): what waits for it fails, and
    // navigations wait for the next Attach.
    void Detach();
    // Called on a later turn when the engine's browser process ended: the view is dead
    // for good and whoever made it makes a new one, then Detach and Attach.
    void SetViewLostHandler(std::function<void()> handler) { m_onViewLost = std::move(handler); }
    // Called on a later turn with a key the page reported and left alone (menu keys).
    void SetHostKeyHandler(std::function<void(const HostKey&)> handler) {
        m_onHostKey = std::move(handler);
    }

    void SetEvents(IEngineBackendEvents* events) override { m_events = events; }
    bool HasDocument() const override { return m_hasDocument; }
    void Navigate(const std::string& url) override;
    ScriptAnswer* StartScript(const std::string& script, ScriptWorld world) override;
    BufferAnswer* StartBufferRead() override;
    BufferAnswer* StartBufferWrite(std::string_view text) override;
    void StartPrintWithDialog(const PrintJobSetup& setup) override;
    PdfAnswer* StartPrintToPdf(const std::string& path) override;
    void PostToEventLoop(std::function<void()> task) override { m_loop.Post(std::move(task)); }
    void PumpOnce(std::chrono::milliseconds maxWait) override { m_loop.PumpOnce(maxWait); }

private:
    using Weak = std::weak_ptr<CWebView2Engine*>;

    bool ApplySettings();
    bool InstallLocalOnlyFilter();
    void ClearEarlierData();
    void AddHandlers();
    void RemoveHandlers();
    void OnBufferScriptAdded(bool added);
    void NavigateNow(const std::string& url);

    bool OnNavigationStarting(const std::string& url);
    void OnResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args);
    void OnContentLoading(ICoreWebView2ContentLoadingEventArgs* args);
    void OnNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args);
    void OnProcessFailed(ICoreWebView2ProcessFailedEventArgs* args);
    void OnWebMessage(ICoreWebView2WebMessageReceivedEventArgs* args);
    bool IsOwnDocument(const std::string& url) const;
    std::string CurrentUrl() const;

    BufferAnswer* StartBufferRequest(bool write, std::string_view text);
    ComPtr<ICoreWebView2PrintSettings> MakePrintSettings();
    void ReportPrint(PrintProgress progress);
    // Answers every call still waiting for the page with a failure: its document or
    // its process is gone, and no answer will come from it.
    void FailPendingCalls(bool scriptsToo);
    std::string NewRequestId();

    // Calls that wait for the engine, by id, until it answers or they are given up.
    template <typename Answer, typename Key>
    using PendingCalls = std::map<Key, Answer*>;
    template <typename Answer, typename Key>
    Answer* Register(PendingCalls<Answer, Key>& calls, const Key& key);
    template <typename Answer, typename Key, typename Fill>
    static void Settle(PendingCalls<Answer, Key>& calls, const Key& key, Fill fill);
    template <typename Answer, typename Key>
    void FailLater(PendingCalls<Answer, Key> CWebView2Engine::*calls, const Key& key);

    IEventLoop& m_loop;
    IPrintDialog& m_printDialog;
    const bool m_developerTools;
    IEngineBackendEvents* m_events = nullptr;

    ComPtr<ICoreWebView2> m_view;
    ComPtr<ICoreWebView2Environment> m_environment;
    bool m_attachFailed = false;
    bool m_viewLost = false;
    uint64_t m_generation = 0;  // of the view attached
    std::function<void()> m_onViewLost;
    std::function<void(const HostKey&)> m_onHostKey;
    bool m_bufferScriptSettled = false;
    bool m_bufferScriptAdded = false;
    bool m_navigationRequested = false;
    bool m_hasDocument = false;
    std::optional<std::string> m_pendingUrl;

    std::mt19937_64 m_random;
    std::string m_token;
    uint64_t m_nextCall = 1;
    PendingCalls<ScriptAnswer, uint64_t> m_scripts;
    PendingCalls<BufferAnswer, std::string> m_bufferCalls;
    PendingCalls<PdfAnswer, uint64_t> m_pdfCalls;

    // How to take each of our handlers off the view again.
    std::vector<std::function<void()>> m_removals;
    // Handlers and completions hold the engine weakly: once it is gone they do nothing.
    std::shared_ptr<CWebView2Engine*> m_self;
};

}  // namespace praxora::webview2
