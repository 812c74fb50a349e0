/*
 * Implements the view's engine over a backend. Calls from the view are refused while a backend
 * callback is running, then started on the backend and awaited up to a bound, with each wait's
 * outcome recorded. Backend callbacks raise a depth counter while they run and hand their event to
 * the event loop through Deliver. When the task runs, Deliver looks up the engine and the sink
 * again. Construction registers the engine for the backend's events and destruction unregisters
 * it.
 */
#include "host/form_engine_core.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "host/engine_policy.h"
#include "storage/utf8_codec.h"

namespace praxora {

namespace {

std::chrono::milliseconds g_timeout{30000};

// Marks the stretch in which a backend's callback is being delivered.
class CallbackScope {
public:
    // A count rather than a flag, so that nested callbacks keep the engine inside a callback until
    // the outermost one returns.
    explicit CallbackScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~CallbackScope() { --m_depth; }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    int& m_depth;
};

}  // namespace

void CFormEngine::SetTimeoutForTesting(std::chrono::milliseconds timeout) {
    g_timeout = timeout;
}

CFormEngine::CFormEngine(IEngineBackend& backend)
    : m_backend(backend), m_self(std::make_shared<CFormEngine*>(this)) {
    m_backend.SetEvents(this);
}

CFormEngine::~CFormEngine() {
    m_backend.SetEvents(nullptr);
}

template <typename Answer>
AwaitedAnswer<Answer> CFormEngine::Await(Answer* pending, std::chrono::milliseconds bound) {
    auto answer = AwaitAnswer(
        pending, [this](std::chrono::milliseconds maxWait) { m_backend.PumpOnce(maxWait); }, bound,
        m_stop);
    m_lastOutcome = answer.outcome;
    return answer;
}

void CFormEngine::Navigate(const std::string& url) {
    m_backend.Navigate(url);
}

bool CFormEngine::RunScript(const std::string& script) {
    // Reset first, so that a call refused without waiting does not leave a stale TimedOut or
    // Stopped from an earlier call.
    m_lastOutcome = WaitOutcome::Finished;
    // Checked before HasDocument, so no backend call is made while a callback is being delivered.
    if (InsideEngineCallback() || !m_backend.HasDocument()) {
        return false;
    }
    // The script's completion value is never used, so it is replaced by undefined:
    // otherwise an assignment of a large text would also be copied back to the host.
    // The line break ends a trailing line comment of the script.
    const auto call =
        Await(m_backend.StartScript(script + "\n;void 0;", ScriptWorld::Page), g_timeout);
    return call.answer && call.answer->ran;
}

BufferAccess CFormEngine::WriteBuffer(const std::string& text) {
    m_lastOutcome = WaitOutcome::Finished;
    if (InsideEngineCallback()) {
        return BufferAccess::Failed;
    }
    if (!m_backend.HasDocument()) {
        return BufferAccess::NoDocument;
    }
    // npos when there is no NUL, so min keeps the whole text; "ab\0cd" sends "ab".
    const std::string_view sent(text.data(), std::min(text.find('\0'), text.size()));
    std::string repaired;
    const bool valid = utf8::ValidPrefixLength(sent.data(), sent.size()) == sent.size();
    if (!valid) {
        utf8::AppendWithReplacement(sent.data(), sent.size(), repaired);
    }
    const auto call =
        Await(m_backend.StartBufferWrite(valid ? sent : std::string_view(repaired)), g_timeout);
    return call.answer ? call.answer->status : BufferAccess::Failed;
}

BufferAccess CFormEngine::ReadBuffer(std::string& text) {
    m_lastOutcome = WaitOutcome::Finished;
    if (InsideEngineCallback()) {
        return BufferAccess::Failed;
    }
    if (!m_backend.HasDocument()) {
        return BufferAccess::NoDocument;
    }
    const auto call = Await(m_backend.StartBufferRead(), g_timeout);
    if (!call.answer) {
        return BufferAccess::Failed;
    }
    if (call.answer->status == BufferAccess::Done) {
        text = std::move(call.answer->text);
    }
    return call.answer->status;
}

WaitOutcome CFormEngine::WaitUntil(const bool& done, std::chrono::milliseconds bound) {
    if (InsideEngineCallback()) {
        // Nothing is pumped here: the result comes only from what done already says, and a wait
        // that is not yet done is reported as TimedOut.
        return done ? WaitOutcome::Finished : WaitOutcome::TimedOut;
    }
    return PumpUntil([this](std::chrono::milliseconds maxWait) { m_backend.PumpOnce(maxWait); },
                     done, bound, m_stop);
}

void CFormEngine::PrintWithDialog(const PrintFileProposal& proposal) {
    if (InsideEngineCallback()) {
        // Reported through Deliver rather than directly, so the sink still hears of the failure,
        // on a later turn outside the callback.
        Deliver([](IFormEngineEvents& sink) { sink.OnPrintProgress(PrintProgress::Failed); });
        return;
    }
    m_backend.StartPrintWithDialog(PrintJobSetup{proposal});
}

bool CFormEngine::PrintToPdf(const std::string& path) {
    m_lastOutcome = WaitOutcome::Finished;
    if (InsideEngineCallback()) {
        return false;
    }
    // Uses its own bound from engine_bounds, not the script timeout that tests can change.
    const auto call = Await(m_backend.StartPrintToPdf(path), engine_bounds::kPrintToPdf);
    return call.answer && call.answer->printed;
}

void CFormEngine::Deliver(std::function<void(IFormEngineEvents&)> event) {
    m_backend.PostToEventLoop(
        [self = std::weak_ptr<CFormEngine*>(m_self), event = std::move(event)] {
            // lock fails once the engine is destroyed, and a sink that is null when the task runs
            // also drops the event, so clearing the sink silences tasks already queued.
            if (const auto engine = self.lock()) {
                if (IFormEngineEvents* sink = (*engine)->m_sink) {
                    event(*sink);
                }
            }
        });
}

bool CFormEngine::OnNavigationStarting(const std::string& url) {
    const CallbackScope scope(m_callbackDepth);
    // With no sink, nothing is refused. The veto is returned at once, and the refused URL's
    // handling is queued for a later turn.
    if (m_sink == nullptr || !m_sink->OnBeforeNavigate(url)) {
        return false;
    }
    Deliver([url](IFormEngineEvents& sink) { sink.OnNavigationRefused(url); });
    return true;
}

void CFormEngine::OnNewWindowRequested(const std::string& url) {
    static_assert(engine_policy::kNewWindowIsNavigation);
    // The veto's result is dropped here; a refused URL still reaches OnNavigationRefused through
    // Deliver.
    OnNavigationStarting(url);
}

void CFormEngine::OnDocumentComplete(const std::string& url) {
    const CallbackScope scope(m_callbackDepth);
    Deliver([url](IFormEngineEvents& sink) { sink.OnDocumentComplete(url); });
}

void CFormEngine::OnProcessEnded() {
    const CallbackScope scope(m_callbackDepth);
    Deliver([](IFormEngineEvents& sink) { sink.OnPageProcessEnded(); });
}

void CFormEngine::OnPrintProgress(PrintProgress progress) {
    const CallbackScope scope(m_callbackDepth);
    Deliver([progress](IFormEngineEvents& sink) { sink.OnPrintProgress(progress); });
}

}  // namespace praxora
