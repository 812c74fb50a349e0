#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "host/engine_backend.h"
#include "host/form_engine.h"

namespace praxora {

// The view's engine, implemented once over a platform's backend.
//
// Engine events never reach the view inside the engine's callback: a backend's event
// is handed to the event loop and given to the view on a later turn, where it may run
// scripts and wait (WebView2 forbids a nested wait inside its event handlers, and the
// completion it waits for would never come). Only a navigation's veto is decided inside
// the callback, by the view from its state alone. While a callback is being delivered,
// every call that would wait for the engine fails at once instead.
//
// The script bridge's policy: page functions run in the page's world; the exchange
// buffer is read and written through the buffer's requests, which a page that
// redefines its globals cannot reach. Each call waits for the engine's answer up to a
// generous bound, after which it gives up and reports a failure.
class CFormEngine : public IFormEngine, private IEngineBackendEvents {
public:
    explicit CFormEngine(IEngineBackend& backend);
    ~CFormEngine() override;
    CFormEngine(const CFormEngine&) = delete;
    CFormEngine& operator=(const CFormEngine&) = delete;

    void SetEventSink(IFormEngineEvents* sink) override { m_sink = sink; }
    void Navigate(const std::string& url) override;
    bool RunScript(const std::string& script) override;
    WaitOutcome LastWaitOutcome() const override { return m_lastOutcome; }
    // The text ends at its first NUL; malformed UTF-8 is replaced by U+FFFD, so the
    // page receives exactly what a script string argument would have carried.
    BufferAccess WriteBuffer(const std::string& text) override;
    // The text is left as it was unless Done.
    BufferAccess ReadBuffer(std::string& text) override;
    void SetWaitStop(const bool* stop) override { m_stop = stop; }
    WaitOutcome WaitUntil(const bool& done, std::chrono::milliseconds bound) override;
    void PrintWithDialog(const PrintFileProposal& proposal) override;
    bool PrintToPdf(const std::string& path) override;

    // True while a backend's callback is being delivered.
    bool InsideEngineCallback() const { return m_callbackDepth > 0; }

    // The bound of every script and buffer call; 30 seconds unless a test sets another.
    static void SetTimeoutForTesting(std::chrono::milliseconds timeout);

private:
    bool OnNavigationStarting(const std::string& url) override;
    void OnNewWindowRequested(const std::string& url) override;
    void OnDocumentComplete(const std::string& url) override;
    void OnProcessEnded() override;
    void OnPrintProgress(PrintProgress progress) override;

    // Gives the sink the event on a later turn of the event loop, if both still exist.
    void Deliver(std::function<void(IFormEngineEvents&)> event);
    template <typename Answer>
    AwaitedAnswer<Answer> Await(Answer* pending, std::chrono::milliseconds bound);

    IEngineBackend& m_backend;
    IFormEngineEvents* m_sink = nullptr;
    const bool* m_stop = nullptr;
    WaitOutcome m_lastOutcome = WaitOutcome::Finished;
    int m_callbackDepth = 0;
    // Tasks handed to the event loop hold it weakly: once the engine is gone they do nothing.
    std::shared_ptr<CFormEngine*> m_self;
};

}  // namespace praxora
