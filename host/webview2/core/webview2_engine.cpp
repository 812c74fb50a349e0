/*
 * Ties a WebView2 view to the host's engine interface. Attach applies settings, installs a filter
 * that refuses requests to schemes that are not allowed, registers event handlers and adds the
 * buffer document script; that script's completion releases a navigation queued in the meantime.
 * Script, buffer and PDF calls each register a heap answer in a pending map under an id. The
 * engine's completion, a web message carrying the token, or a posted failure settles it by erasing
 * the entry and filling it if it is still wanted. Callbacks hold only a weak pointer to m_self,
 * and m_generation drops late answers about an earlier view.
 */
#include "host/webview2/core/webview2_engine.h"

#include <algorithm>
#include <utility>

#include "host/engine_policy.h"
#include "host/webview2/core/buffer_messages.h"
#include "storage/win/win_calls.h"

namespace praxora::webview2 {

namespace {

// An answer whose wait was given up is settled (and so freed) on a later turn, since no
// engine call of WebView2 can be cancelled.
template <typename Answer>
class EngineAnswer final : public Answer {
public:
    // Cancel does not remove the entry itself; onCancel, set by Register, posts that for a later
    // turn, so a completion arriving first still settles the answer.
    void Cancel() override {
        if (onCancel) {
            onCancel();
        }
    }
    std::function<void()> onCancel;
};

// A null string from the engine becomes an empty string.
std::string Narrowed(const wchar_t* text) {
    return text != nullptr ? win::Narrow(text) : std::string();
}

// The engine's URL of a navigation event.
template <typename Args>
std::string UriOf(Args* args) {
    // The CoTaskString frees the engine's string when it goes out of scope, on the early return as
    // well.
    CoTaskString uri;
    if (args == nullptr || FAILED(args->get_Uri(uri.Put()))) {
        return {};
    }
    return Narrowed(uri.Get());
}

// Always 16 lowercase hex digits, zero padded, with the lowest digit last: 255 gives
// "00000000000000ff".
std::string HexOf(uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<size_t>(i)] = digits[value & 0xf];
        value >>= 4;
    }
    return text;
}

}  // namespace

// m_self holds a shared pointer to this engine; callbacks keep only a weak reference to it, so
// once the engine is gone their lock fails and they do nothing.
CWebView2Engine::CWebView2Engine(IEventLoop& loop, IPrintDialog& printDialog, bool developerTools)
    : m_loop(loop),
      m_printDialog(printDialog),
      m_developerTools(developerTools),
      m_random(std::random_device{}()),
      m_self(std::make_shared<CWebView2Engine*>(this)) {
    // The token is two 16-digit HexOf strings, 32 characters in all; replies and key reports count
    // only when they begin with it.
    m_token = HexOf(m_random()) + HexOf(m_random());
}

// Handlers are removed first so no engine event reaches the engine while it is being destroyed;
// every pending call, scripts and PDFs included, is then failed.
CWebView2Engine::~CWebView2Engine() {
    RemoveHandlers();
    m_events = nullptr;
    FailPendingCalls(true);
}

// Stores the answer under key, replacing any entry with the same key, and arms Cancel to post a
// settle that fills nothing. The posted task checks the weak self, so a cancel after the engine is
// gone does nothing.
template <typename Answer, typename Key>
Answer* CWebView2Engine::Register(PendingCalls<Answer, Key>& calls, const Key& key) {
    auto* answer = new EngineAnswer<Answer>;
    calls[key] = answer;
    answer->onCancel = [this, self = Weak(m_self), &calls, key] {
        m_loop.Post([self, &calls, key] {
            if (self.lock()) {
                Settle(calls, key, [](Answer&) {});
            }
        });
    };
    return answer;
}

// The entry is erased before filling, so a key is settled at most once: a completion after a
// cancel, or a second reply with the same id, finds nothing. fill runs only when AnswerToFill
// hands back an answer; an empty fill leaves the answer's fields as they were.
template <typename Answer, typename Key, typename Fill>
void CWebView2Engine::Settle(PendingCalls<Answer, Key>& calls, const Key& key, Fill fill) {
    const auto found = calls.find(key);
    if (found == calls.end()) {
        return;
    }
    Answer* pending = found->second;
    calls.erase(found);
    if (Answer* answer = AnswerToFill(pending)) {
        fill(*answer);
    }
}

// The map is named by a member pointer, so the posted task reaches it through the engine found by
// lock rather than through a stored reference.
template <typename Answer, typename Key>
void CWebView2Engine::FailLater(PendingCalls<Answer, Key> CWebView2Engine::*calls, const Key& key) {
    // An answer is never filled before its Start call returned.
    m_loop.Post([self = Weak(m_self), calls, key] {
        if (const auto engine = self.lock()) {
            Settle((*engine)->*calls, key, [](Answer&) {});
        }
    });
}

// Each map is moved out and cleared before its loop, so it is already empty while its entries are
// handed to AnswerToFill with nothing filled. With scriptsToo false, only buffer calls are failed;
// OnContentLoading does this when a new document commits.
void CWebView2Engine::FailPendingCalls(bool scriptsToo) {
    const auto failAll = [](auto& calls) {
        auto waiting = std::move(calls);
        calls.clear();
        for (auto& entry : waiting) {
            AnswerToFill(entry.second);
        }
    };
    failAll(m_bufferCalls);
    if (scriptsToo) {
        failAll(m_scripts);
        failAll(m_pdfCalls);
    }
}

// Buffer request ids are 16-digit random hex strings; they key m_bufferCalls, and the document
// script echoes them in its reply.
std::string CWebView2Engine::NewRequestId() {
    return HexOf(m_random());
}

// Refuses a null view, and any view while one is attached. Raising m_generation makes completions
// of an earlier attachment ignore themselves. When settings or the filter cannot be set up, the
// engine is marked failed and the queued URL is dropped, so Navigate does nothing until Detach.
bool CWebView2Engine::Attach(ICoreWebView2* view) {
    if (view == nullptr || m_view) {
        return false;
    }
    m_view = ComPtr<ICoreWebView2>(view);
    ++m_generation;
    // The environment comes only through ICoreWebView2_2; without it InstallLocalOnlyFilter fails,
    // and so does Attach.
    if (auto view2 = m_view.As<ICoreWebView2_2>()) {
        view2->get_Environment(m_environment.Put());
    }
    if (!ApplySettings() || !InstallLocalOnlyFilter()) {
        m_attachFailed = true;
        m_pendingUrl.reset();
        return false;
    }
    AddHandlers();
    ClearEarlierData();
    // The first navigation waits for the buffer's script, so that the form page gets it.
    const HRESULT started = m_view->AddScriptToExecuteOnDocumentCreated(
        win::Widen(BufferDocumentScript(m_token)).c_str(),
        MakeHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [self = Weak(m_self), generation = m_generation](HRESULT result, LPCWSTR) {
                // A late answer about a view let go since is not this view's.
                const auto engine = self.lock();
                if (engine && (*engine)->m_generation == generation) {
                    (*engine)->OnBufferScriptAdded(SUCCEEDED(result));
                }
            })
            .Get());
    // When the add call itself fails, the script counts as settled but not added right away, so a
    // queued navigation still goes ahead while buffer requests fail.
    if (FAILED(started)) {
        OnBufferScriptAdded(false);
    }
    return true;
}

// Raises the generation first, so an outstanding script-added completion is ignored. It also fails
// every pending call and resets the per-view state. m_pendingUrl and m_navigationRequested are
// kept, so a URL queued now goes to the next view.
void CWebView2Engine::Detach() {
    ++m_generation;
    RemoveHandlers();
    FailPendingCalls(true);
    m_view.Reset();
    m_environment.Reset();
    m_attachFailed = false;
    m_viewLost = false;
    m_bufferScriptSettled = false;
    m_bufferScriptAdded = false;
    m_hasDocument = false;
}

// ok turns false when any required setter fails or when Settings3 or Settings4 is missing, and
// Attach then fails; the results of the Settings6 and Settings8 calls are not checked.
bool CWebView2Engine::ApplySettings() {
    ComPtr<ICoreWebView2Settings> settings;
    if (FAILED(m_view->get_Settings(settings.Put())) || !settings) {
        return false;
    }
    const auto developer = engine_policy::DeveloperTools(m_developerTools);
    bool ok = SUCCEEDED(settings->put_IsScriptEnabled(TRUE)) &&
              SUCCEEDED(settings->put_IsWebMessageEnabled(TRUE)) &&
              SUCCEEDED(settings->put_AreHostObjectsAllowed(FALSE)) &&
              SUCCEEDED(settings->put_IsStatusBarEnabled(FALSE)) &&
              SUCCEEDED(settings->put_AreDevToolsEnabled(developer.inspector ? TRUE : FALSE)) &&
              SUCCEEDED(settings->put_AreDefaultContextMenusEnabled(developer.contextMenu ? TRUE
                                                                                          : FALSE));
    // Keys such as F5, Ctrl+F or Ctrl+P would act on the engine behind the form's back;
    // the page still gets every key it handles itself.
    if (auto settings3 = settings.As<ICoreWebView2Settings3>()) {
        ok = ok && SUCCEEDED(settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE));
    } else {
        ok = false;
    }
    // Patient details are never offered back in another form, nor kept by the engine.
    if (auto settings4 = settings.As<ICoreWebView2Settings4>()) {
        ok = ok && SUCCEEDED(settings4->put_IsPasswordAutosaveEnabled(FALSE)) &&
             SUCCEEDED(settings4->put_IsGeneralAutofillEnabled(FALSE));
    } else {
        ok = false;
    }
    // Optional: a swipe would only ask for a navigation that is refused anyway, and the
    // reputation check sends addresses out, which a local form never needs.
    if (auto settings6 = settings.As<ICoreWebView2Settings6>()) {
        settings6->put_IsSwipeNavigationEnabled(FALSE);
    }
    if (auto settings8 = settings.As<ICoreWebView2Settings8>()) {
        settings8->put_IsReputationCheckingRequired(FALSE);
    }
    return ok;
}

void CWebView2Engine::ClearEarlierData() {
    // The engine keeps its profile in the user data folder from run to run; nothing a
    // page stored there (storage, caches, autofill, history) outlives the program's run.
    // The form page stores nothing itself, so its loading does not wait for this.
    ComPtr<ICoreWebView2Profile> profile;
    // Without ICoreWebView2_13 or Profile2, profile stays empty and nothing is cleared; the
    // clearing's completion is ignored.
    if (auto view13 = m_view.As<ICoreWebView2_13>()) {
        view13->get_Profile(profile.Put());
    }
    if (auto profile2 = profile.As<ICoreWebView2Profile2>()) {
        profile2->ClearBrowsingData(
            COREWEBVIEW2_BROWSING_DATA_KINDS_ALL_PROFILE,
            MakeHandler<ICoreWebView2ClearBrowsingDataCompletedHandler>([](HRESULT) {}).Get());
    }
}

bool CWebView2Engine::InstallLocalOnlyFilter() {
    if (!m_environment) {
        return false;  // no way to answer a request without the network
    }
    // Every request of every kind and source (workers included where the engine knows
    // them) comes to OnResourceRequested, which refuses what is not local.
    HRESULT filtered = E_NOINTERFACE;
    // The filter with request source kinds is tried first. When ICoreWebView2_22 is absent
    // (filtered stays E_NOINTERFACE) or the call fails, the older filter covering every context is
    // added instead.
    if (auto view22 = m_view.As<ICoreWebView2_22>()) {
        filtered = view22->AddWebResourceRequestedFilterWithRequestSourceKinds(
            L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
            COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
    }
    if (FAILED(filtered)) {
        filtered =
            m_view->AddWebResourceRequestedFilter(L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    }
    if (FAILED(filtered)) {
        return false;
    }
    EventRegistrationToken token{};
    if (FAILED(m_view->add_WebResourceRequested(
            MakeHandler<ICoreWebView2WebResourceRequestedEventHandler>(
                [self = Weak(m_self)](ICoreWebView2*,
                                      ICoreWebView2WebResourceRequestedEventArgs* args) {
                    if (const auto engine = self.lock()) {
                        (*engine)->OnResourceRequested(args);
                    }
                })
                .Get(),
            &token))) {
        return false;
    }
    // The removal holds its own reference to the view, taken when the handler was registered.
    m_removals.push_back([view = m_view, token] { view->remove_WebResourceRequested(token); });
    return true;
}

// A request whose URL cannot be read leaves uri empty and is judged by IsAllowedScheme like any
// other. Allowed requests are left to the engine; the rest are answered with a 403 response made
// by the environment, and if making it fails no response is set.
void CWebView2Engine::OnResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    std::string uri;
    if (args != nullptr && SUCCEEDED(args->get_Request(request.Put())) && request) {
        uri = UriOf(request.Get());
    }
    if (engine_policy::IsAllowedScheme(uri)) {
        return;
    }
    ComPtr<ICoreWebView2WebResourceResponse> refusal;
    if (args != nullptr && SUCCEEDED(m_environment->CreateWebResourceResponse(
                               nullptr, 403, L"Forbidden", L"", refusal.Put()))) {
        args->put_Response(refusal.Get());
    }
}

void CWebView2Engine::AddHandlers() {
    // A removal is recorded only when registration succeeded, so RemoveHandlers never uses a token
    // the engine did not give.
    const auto add = [this](auto adder, auto remover, auto handler) {
        EventRegistrationToken token{};
        if (SUCCEEDED((m_view.Get()->*adder)(handler.Get(), &token))) {
            m_removals.push_back(
                [view = m_view, remover, token] { (view.Get()->*remover)(token); });
        }
    };
    const Weak self(m_self);
    // Shared by top-level and frame navigations: a navigation is cancelled whenever
    // OnNavigationStarting returns true.
    const auto navigationStarting = [self](auto* args) {
        if (const auto engine = self.lock()) {
            if ((*engine)->OnNavigationStarting(UriOf(args)) && args != nullptr) {
                args->put_Cancel(TRUE);
            }
        }
    };
    add(&ICoreWebView2::add_NavigationStarting, &ICoreWebView2::remove_NavigationStarting,
        MakeHandler<ICoreWebView2NavigationStartingEventHandler>(
            [navigationStarting](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                navigationStarting(args);
            }));
    add(&ICoreWebView2::add_FrameNavigationStarting, &ICoreWebView2::remove_FrameNavigationStarting,
        MakeHandler<ICoreWebView2NavigationStartingEventHandler>(
            [navigationStarting](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                navigationStarting(args);
            }));
    add(&ICoreWebView2::add_NewWindowRequested, &ICoreWebView2::remove_NewWindowRequested,
        MakeHandler<ICoreWebView2NewWindowRequestedEventHandler>(
            [self](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                // Handled without a new view: the engine opens no window, and
                // window.open gives the page null.
                if (args != nullptr) {
                    args->put_Handled(TRUE);
                }
                // The host hears of the requested window only when a listener is set; the request
                // is handled either way.
                if (const auto engine = self.lock()) {
                    if ((*engine)->m_events != nullptr) {
                        (*engine)->m_events->OnNewWindowRequested(UriOf(args));
                    }
                }
            }));
    add(&ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
        MakeHandler<ICoreWebView2ContentLoadingEventHandler>(
            [self](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
                if (const auto engine = self.lock()) {
                    (*engine)->OnContentLoading(args);
                }
            }));
    add(&ICoreWebView2::add_NavigationCompleted, &ICoreWebView2::remove_NavigationCompleted,
        MakeHandler<ICoreWebView2NavigationCompletedEventHandler>(
            [self](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                if (const auto engine = self.lock()) {
                    (*engine)->OnNavigationCompleted(args);
                }
            }));
    add(&ICoreWebView2::add_ProcessFailed, &ICoreWebView2::remove_ProcessFailed,
        MakeHandler<ICoreWebView2ProcessFailedEventHandler>(
            [self](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                if (const auto engine = self.lock()) {
                    (*engine)->OnProcessFailed(args);
                }
            }));
    add(&ICoreWebView2::add_WebMessageReceived, &ICoreWebView2::remove_WebMessageReceived,
        MakeHandler<ICoreWebView2WebMessageReceivedEventHandler>(
            [self](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                if (const auto engine = self.lock()) {
                    (*engine)->OnWebMessage(args);
                }
            }));
}

void CWebView2Engine::RemoveHandlers() {
    for (const auto& remove : m_removals) {
        remove();
    }
    m_removals.clear();
}

// Only the first report after each Attach counts; Detach clears m_bufferScriptSettled for the next
// view. The queued URL is taken inside the posted task, so a Navigate made before that task runs
// replaces it.
void CWebView2Engine::OnBufferScriptAdded(bool added) {
    if (m_bufferScriptSettled) {
        return;
    }
    m_bufferScriptSettled = true;
    m_bufferScriptAdded = added;
    // Navigating starts engine work of its own: it is not done inside the completion.
    if (m_pendingUrl) {
        m_loop.Post([self = Weak(m_self)] {
            const auto engine = self.lock();
            if (!engine || !(*engine)->m_view || (*engine)->m_viewLost) {
                return;  // the next view takes it
            }
            if (auto url = std::exchange((*engine)->m_pendingUrl, std::nullopt)) {
                (*engine)->NavigateNow(*url);
            }
        });
    }
}

// m_navigationRequested is set even when Attach failed, since IsOwnDocument depends on it. The URL
// is queued while there is no usable view, the script is unsettled, or a URL already waits; a
// later call replaces the queued URL, so only the last one is loaded.
void CWebView2Engine::Navigate(const std::string& url) {
    m_navigationRequested = true;
    if (m_attachFailed) {
        return;
    }
    if (!m_view || m_viewLost || !m_bufferScriptSettled || m_pendingUrl) {
        m_pendingUrl = url;
        return;
    }
    NavigateNow(url);
}

void CWebView2Engine::NavigateNow(const std::string& url) {
    m_view->Navigate(win::Widen(url).c_str());
}

// Returns true to cancel: either the host's listener refuses the URL or its scheme is not allowed.
bool CWebView2Engine::OnNavigationStarting(const std::string& url) {
    const bool refused = m_events != nullptr && m_events->OnNavigationStarting(url);
    // Whatever the view says, nothing leaves for a scheme that is not local.
    return refused || !engine_policy::IsAllowedScheme(url);
}

// Nothing counts before Navigate was called; after that, a URL that IsStartPage accepts counts
// only once m_hasDocument is already set.
bool CWebView2Engine::IsOwnDocument(const std::string& url) const {
    return m_navigationRequested && (m_hasDocument || !engine_policy::IsStartPage(url));
}

std::string CWebView2Engine::CurrentUrl() const {
    CoTaskString uri;
    if (!m_view || FAILED(m_view->get_Source(uri.Put()))) {
        return {};
    }
    return Narrowed(uri.Get());
}

// Error pages never set m_hasDocument, so script, buffer and print calls on them fail.
void CWebView2Engine::OnContentLoading(ICoreWebView2ContentLoadingEventArgs* args) {
    // A new document commits: the old one will answer no request any more.
    FailPendingCalls(false);
    BOOL errorPage = FALSE;
    if (args != nullptr) {
        args->get_IsErrorPage(&errorPage);
    }
    if (errorPage == FALSE && IsOwnDocument(CurrentUrl())) {
        m_hasDocument = true;
    }
}

// A failed navigation, or one to a document that IsOwnDocument rejects, reports nothing and leaves
// m_hasDocument as it was.
void CWebView2Engine::OnNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args) {
    BOOL success = FALSE;
    if (args == nullptr || FAILED(args->get_IsSuccess(&success)) || success == FALSE) {
        return;
    }
    const std::string url = CurrentUrl();
    if (!IsOwnDocument(url)) {
        return;
    }
    m_hasDocument = true;
    if (m_events != nullptr) {
        m_events->OnDocumentComplete(url);
    }
}

void CWebView2Engine::OnProcessFailed(ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
    if (args == nullptr || FAILED(args->get_ProcessFailedKind(&kind))) {
        return;
    }
    // Only these take the page with them. A frame's, a helper's or the GPU's process
    // comes back by itself, and a page that hangs is still there: its calls time out.
    if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED &&
        kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
        return;
    }
    // Both kinds lose the document, so every pending call fails and new ones fail until a document
    // loads again. Only a browser exit marks the view lost; Navigate then queues its URL, and
    // m_onViewLost is called on a later loop turn rather than inside this event.
    m_hasDocument = false;
    FailPendingCalls(true);
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
        // The view is dead for good: the page comes back only in a new one.
        m_viewLost = true;
        m_loop.Post([self = Weak(m_self)] {
            if (const auto engine = self.lock()) {
                if ((*engine)->m_onViewLost) {
                    (*engine)->m_onViewLost();
                }
            }
        });
    }
    if (m_events != nullptr) {
        m_events->OnProcessEnded();
    }
}

// Messages that are not strings are ignored. Key reports are tried first: read as a buffer reply,
// "token:K:ca:65" would give the id "K".
void CWebView2Engine::OnWebMessage(ICoreWebView2WebMessageReceivedEventArgs* args) {
    CoTaskString message;
    if (args == nullptr || FAILED(args->TryGetWebMessageAsString(message.Put())) ||
        message.Get() == nullptr) {
        return;
    }
    if (const auto key = ParseHostKey(message.Get(), m_token)) {
        // The host's key handler runs on a later loop turn, outside the engine's event.
        m_loop.Post([self = Weak(m_self), key = *key] {
            if (const auto engine = self.lock()) {
                if ((*engine)->m_onHostKey) {
                    (*engine)->m_onHostKey(key);
                }
            }
        });
        return;
    }
    auto reply = ParseBufferReply(message.Get(), m_token);
    if (!reply) {
        return;
    }
    // An id that is no longer pending (settled, cancelled or failed) is dropped by Settle; text is
    // taken only for Done.
    Settle(m_bufferCalls, reply->id, [&reply](BufferAnswer& answer) {
        answer.status = reply->status;
        if (reply->status == BufferAccess::Done) {
            answer.text = std::move(reply->text);
        }
    });
}

// The world argument is ignored. Ids come from m_nextCall, which PDF calls share. Without
// ICoreWebView2_21 or a document, the answer fails on a later turn, after it has been returned.
ScriptAnswer* CWebView2Engine::StartScript(const std::string& script, ScriptWorld) {
    // WebView2 has no isolated world; the buffer, which needs one, has its own way.
    const uint64_t id = m_nextCall++;
    ScriptAnswer* answer = Register(m_scripts, id);
    auto view21 = m_view.As<ICoreWebView2_21>();
    if (!view21 || !m_hasDocument) {
        FailLater(&CWebView2Engine::m_scripts, id);
        return answer;
    }
    const HRESULT started = view21->ExecuteScriptWithResult(
        win::Widen(script).c_str(),
        MakeHandler<ICoreWebView2ExecuteScriptWithResultCompletedHandler>(
            [self = Weak(m_self), id](HRESULT error, ICoreWebView2ExecuteScriptResult* result) {
                const auto engine = self.lock();
                if (!engine) {
                    return;
                }
                // ran needs a started call, a result, and a script that succeeded; answeredText is
                // set only for a string result.
                Settle((*engine)->m_scripts, id, [error, result](ScriptAnswer& call) {
                    BOOL succeeded = FALSE;
                    call.ran = SUCCEEDED(error) && result != nullptr &&
                               SUCCEEDED(result->get_Succeeded(&succeeded)) && succeeded != FALSE;
                    if (!call.ran) {
                        return;
                    }
                    CoTaskString text;
                    BOOL isText = FALSE;
                    if (SUCCEEDED(result->TryGetResultAsString(text.Put(), &isText)) &&
                        isText != FALSE) {
                        call.answeredText = true;
                        call.text = Narrowed(text.Get());
                    }
                });
            })
            .Get());
    if (FAILED(started)) {
        FailLater(&CWebView2Engine::m_scripts, id);
    }
    return answer;
}

BufferAnswer* CWebView2Engine::StartBufferRead() {
    return StartBufferRequest(false, {});
}

BufferAnswer* CWebView2Engine::StartBufferWrite(std::string_view text) {
    return StartBufferRequest(true, text);
}

// The id is registered before the message is posted, so a fast reply finds it pending. Without a
// view, the document script or a document, the answer fails later. A read with id
// "00000000000000ff" posts "Pr00000000000000ff:"; a write appends its text after the colon.
BufferAnswer* CWebView2Engine::StartBufferRequest(bool write, std::string_view text) {
    const std::string id = NewRequestId();
    BufferAnswer* answer = Register(m_bufferCalls, id);
    if (!m_view || !m_bufferScriptAdded || !m_hasDocument) {
        FailLater(&CWebView2Engine::m_bufferCalls, id);
        return answer;
    }
    const std::wstring request = write ? BufferWriteRequest(id, text) : BufferReadRequest(id);
    if (FAILED(m_view->PostWebMessageAsString(request.c_str()))) {
        FailLater(&CWebView2Engine::m_bufferCalls, id);
    }
    return answer;
}

// Needs ICoreWebView2Environment6; an empty result makes both print paths fail. The setters'
// results are not checked.
ComPtr<ICoreWebView2PrintSettings> CWebView2Engine::MakePrintSettings() {
    ComPtr<ICoreWebView2PrintSettings> settings;
    auto environment6 = m_environment.As<ICoreWebView2Environment6>();
    if (!environment6 || FAILED(environment6->CreatePrintSettings(settings.Put())) || !settings) {
        return {};
    }
    // The form's paper, as on every engine; the page's own colours print, and the
    // engine's header and footer (title, file path, date) do not.
    settings->put_Orientation(COREWEBVIEW2_PRINT_ORIENTATION_PORTRAIT);
    settings->put_PageWidth(engine_policy::kPaper.widthInches);
    settings->put_PageHeight(engine_policy::kPaper.heightInches);
    settings->put_ShouldPrintBackgrounds(TRUE);
    settings->put_ShouldPrintHeaderAndFooter(FALSE);
    return settings;
}

// Forward slashes become backslashes, so "C:/out/a.pdf" is passed as "C:\out\a.pdf". printed is
// true only when the completion reports success and a printed file.
PdfAnswer* CWebView2Engine::StartPrintToPdf(const std::string& path) {
    const uint64_t id = m_nextCall++;
    PdfAnswer* answer = Register(m_pdfCalls, id);
    auto view7 = m_view.As<ICoreWebView2_7>();
    auto settings = view7 ? MakePrintSettings() : ComPtr<ICoreWebView2PrintSettings>();
    if (!settings || !m_hasDocument) {
        FailLater(&CWebView2Engine::m_pdfCalls, id);
        return answer;
    }
    std::string systemPath = path;
    std::replace(systemPath.begin(), systemPath.end(), '/', '\\');
    const HRESULT started = view7->PrintToPdf(
        win::Widen(systemPath).c_str(), settings.Get(),
        MakeHandler<ICoreWebView2PrintToPdfCompletedHandler>([self = Weak(m_self), id](
                                                                 HRESULT error, BOOL printed) {
            if (const auto engine = self.lock()) {
                Settle((*engine)->m_pdfCalls, id, [error, printed](PdfAnswer& call) {
                    call.printed = SUCCEEDED(error) && printed != FALSE;
                });
            }
        }).Get());
    if (FAILED(started)) {
        FailLater(&CWebView2Engine::m_pdfCalls, id);
    }
    return answer;
}

void CWebView2Engine::ReportPrint(PrintProgress progress) {
    if (m_events != nullptr) {
        m_events->OnPrintProgress(progress);
    }
}

// Progress goes through m_events rather than an answer. The dialog opens only when settings and a
// document exist; closing it without a choice reports Cancelled. JobSent is reported before Print
// starts, so a start that fails is followed by Failed.
void CWebView2Engine::StartPrintWithDialog(const PrintJobSetup& setup) {
    auto view16 = m_view.As<ICoreWebView2_16>();
    auto settings = view16 ? MakePrintSettings() : ComPtr<ICoreWebView2PrintSettings>();
    if (!settings || !m_hasDocument) {
        ReportPrint(PrintProgress::Failed);
        return;
    }
    const auto choice = m_printDialog.Choose(setup);
    if (!choice) {
        ReportPrint(PrintProgress::Cancelled);
        return;
    }
    if (auto settings2 = settings.As<ICoreWebView2PrintSettings2>()) {
        // No name: the system's default printer, which the dialog started on.
        if (!choice->printerName.empty()) {
            settings2->put_PrinterName(choice->printerName.c_str());
        }
        // A copy count below 1 is sent as 1: a choice of 0 prints one copy.
        settings2->put_Copies(std::max(choice->copies, 1));
        settings2->put_Collation(choice->collation);
        settings2->put_ColorMode(choice->colorMode);
        settings2->put_Duplex(choice->duplex);
        if (!choice->pageRanges.empty()) {
            settings2->put_PageRanges(choice->pageRanges.c_str());
        }
    } else if (!choice->printerName.empty()) {
        // An engine that cannot be told the printer would print on another one.
        ReportPrint(PrintProgress::Failed);
        return;
    }
    ReportPrint(PrintProgress::JobSent);
    const HRESULT started = view16->Print(
        settings.Get(),
        MakeHandler<ICoreWebView2PrintCompletedHandler>([self = Weak(m_self)](
                                                            HRESULT error,
                                                            COREWEBVIEW2_PRINT_STATUS status) {
            if (const auto engine = self.lock()) {
                (*engine)->ReportPrint(SUCCEEDED(error) &&
                                               status == COREWEBVIEW2_PRINT_STATUS_SUCCEEDED
                                           ? PrintProgress::HandedOn
                                           : PrintProgress::Failed);
            }
        }).Get());
    if (FAILED(started)) {
        ReportPrint(PrintProgress::Failed);
    }
}

}  // namespace praxora::webview2
