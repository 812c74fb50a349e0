/*
 * Gives the tests a WebView2 backend driven entirely by hand. FakeEngineView fills the SDK fakes
 * with lambdas that record each call the backend makes (settings written, request filters,
 * navigations, posted messages, scripts). It keeps each event handler the backend registers in a
 * ComPtr slot, so a test can later raise that event through it. FakePage answers posted buffer
 * requests the way the document script does, replying on a later turn of the Windows message loop.
 * RecordingSink and FakePrintDialog record what CFormEngine passes upward. WebView2Fixture wires
 * all of these together: sink set, backend attached, document script completed, form page
 * navigated and loaded, with Drain after each step so queued work runs before the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "host/form_engine_core.h"
#include "host/webview2/core/com.h"
#include "host/webview2/core/webview2_engine.h"
#include "host/webview2/core/windows_event_loop.h"
#include "storage/win/win_calls.h"
#include "tests/webview2/webview2_fakes.h"

namespace praxora::webview2::testing {

using namespace fakes;
using namespace std::chrono_literals;

// Names parameterised cases after their `name` member.
struct NamedCase {
    // gtest requires the returned names to be unique within the suite and made only of letters,
    // digits and underscores.
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.name;
    }
};

// A copy the callee frees with CoTaskMemFree, as the engine hands strings over.
inline LPWSTR CoTaskCopy(const std::wstring& text) {
    // The size counts the terminating null, so "ab" takes three wchar_t, which is six bytes with
    // Windows' two-byte wchar_t.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    // The source range runs one past size() so that the terminator is copied as well.
    std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    return copy;
}

// Builds a string-property getter that hands out a fresh copy on each call, since every caller
// frees what it receives.
inline std::function<HRESULT(LPWSTR*)> Gives(const std::string& text) {
    return [text](LPWSTR* out) {
        *out = CoTaskCopy(win::Widen(text));
        return S_OK;
    };
}

// The slot is captured by reference, so it must outlive the returned function; here every slot is
// a member of FakeEngineView.
template <typename Handler>
std::function<HRESULT(Handler*, EventRegistrationToken*)> Keep(ComPtr<Handler>& slot) {
    return [&slot](Handler* handler, EventRegistrationToken* token) {
        slot = ComPtr<Handler>(handler);
        // Every registration receives the same token value, and Drop never checks it.
        token->value = 7;
        return S_OK;
    };
}

template <typename Handler>
std::function<HRESULT(EventRegistrationToken)> Drop(ComPtr<Handler>& slot) {
    // The token is ignored: removing a handler clears the slot whatever token is passed, so a null
    // slot shows that the backend unregistered.
    return [&slot](EventRegistrationToken) {
        slot.Reset();
        return S_OK;
    };
}

// Runs what the message loop holds (answers and events handed to it).
inline void Drain() {
    // Fifty zero-wait rounds let work that posts more work settle, for example a page reply posted
    // while a request is being answered; a chain longer than fifty turns would stay queued.
    for (int round = 0; round < 50; ++round) {
        PumpWindowsLoopOnce(0ms);
    }
}

// The form page's side of the exchange buffer, as the document script behaves.
struct FakePage {
    // When false, posted requests get no reply at all; hasElement and isTextArea pick the N and T
    // replies.
    bool answers = true;
    bool hasElement = true;
    bool isTextArea = true;
    // Stands for the buffer's contents: a write request replaces it and a read request returns it.
    std::string value;
    // Replies to send instead of the script's own (a page that forges them).
    std::optional<std::wstring> forgedReply;
};

// The engine's view, faked from the SDK's interfaces: it keeps what the backend gives
// it (settings, handlers, scripts, messages) and lets a test raise the engine's events.
class FakeEngineView {
public:
    // Every hook captures this, so the object must stay where it was built; a copy would still
    // report into the original.
    FakeEngineView() {
        view.on_get_Settings = [this](ICoreWebView2Settings** out) {
            // Setting settingsAvailable to false lets a test see how the backend copes with a
            // failing get_Settings.
            if (!settingsAvailable) {
                return E_FAIL;
            }
            // The reference is added before handing the pointer out, because a COM out-parameter
            // gives the caller a reference to release.
            settings.AddRef();
            *out = &settings;
            return S_OK;
        };
        view.on_get_Environment = [this](ICoreWebView2Environment** out) {
            environment.AddRef();
            *out = &environment;
            return S_OK;
        };
        view.on_get_Profile = [this](ICoreWebView2Profile** out) {
            profile.AddRef();
            *out = &profile;
            return S_OK;
        };
        // Records the requested kinds but never invokes the completion handler.
        profile.on_ClearBrowsingData = [this](COREWEBVIEW2_BROWSING_DATA_KINDS kinds,
                                              ICoreWebView2ClearBrowsingDataCompletedHandler*) {
            cleared.push_back(kinds);
            return S_OK;
        };
        // Returns whatever CommitDocument last stored.
        view.on_get_Source = [this](LPWSTR* out) {
            *out = CoTaskCopy(win::Widen(source));
            return S_OK;
        };
        view.on_Navigate = [this](LPCWSTR url) {
            navigations.push_back(win::Narrow(url));
            return S_OK;
        };
        // One setter per boolean setting, keyed by name, so settingsSet shows which settings the
        // backend wrote and with what values; a setting it never wrote is absent from the map.
        for (const char* name :
             {"IsScriptEnabled", "IsWebMessageEnabled", "AreHostObjectsAllowed",
              "IsStatusBarEnabled", "AreDevToolsEnabled", "AreDefaultContextMenusEnabled",
              "AreBrowserAcceleratorKeysEnabled", "IsPasswordAutosaveEnabled",
              "IsGeneralAutofillEnabled", "IsSwipeNavigationEnabled",
              "IsReputationCheckingRequired"}) {
            // The name points to a string literal, so capturing the pointer stays valid for the
            // object's life.
            setters[name] = [this, name](BOOL value) {
                settingsSet[name] = value;
                return S_OK;
            };
        }
        settings.on_put_IsScriptEnabled = setters["IsScriptEnabled"];
        settings.on_put_IsWebMessageEnabled = setters["IsWebMessageEnabled"];
        settings.on_put_AreHostObjectsAllowed = setters["AreHostObjectsAllowed"];
        settings.on_put_IsStatusBarEnabled = setters["IsStatusBarEnabled"];
        settings.on_put_AreDevToolsEnabled = setters["AreDevToolsEnabled"];
        settings.on_put_AreDefaultContextMenusEnabled = setters["AreDefaultContextMenusEnabled"];
        settings.on_put_AreBrowserAcceleratorKeysEnabled =
            setters["AreBrowserAcceleratorKeysEnabled"];
        settings.on_put_IsPasswordAutosaveEnabled = setters["IsPasswordAutosaveEnabled"];
        settings.on_put_IsGeneralAutofillEnabled = setters["IsGeneralAutofillEnabled"];
        settings.on_put_IsSwipeNavigationEnabled = setters["IsSwipeNavigationEnabled"];
        settings.on_put_IsReputationCheckingRequired = setters["IsReputationCheckingRequired"];

        // Every URI pattern is appended, but only the latest context and source kinds are kept.
        view.on_AddWebResourceRequestedFilterWithRequestSourceKinds =
            [this](LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                   COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
                filters.push_back(win::Narrow(uri));
                filterContext = context;
                filterSources = kinds;
                return S_OK;
            };
        // Each add fills a slot and each remove clears it.
        view.on_add_WebResourceRequested = Keep(resourceRequested);
        view.on_remove_WebResourceRequested = Drop(resourceRequested);
        view.on_add_NavigationStarting = Keep(navigationStarting);
        view.on_remove_NavigationStarting = Drop(navigationStarting);
        view.on_add_FrameNavigationStarting = Keep(frameNavigationStarting);
        view.on_remove_FrameNavigationStarting = Drop(frameNavigationStarting);
        view.on_add_NewWindowRequested = Keep(newWindowRequested);
        view.on_remove_NewWindowRequested = Drop(newWindowRequested);
        view.on_add_ContentLoading = Keep(contentLoading);
        view.on_remove_ContentLoading = Drop(contentLoading);
        view.on_add_NavigationCompleted = Keep(navigationCompleted);
        view.on_remove_NavigationCompleted = Drop(navigationCompleted);
        view.on_add_ProcessFailed = Keep(processFailed);
        view.on_remove_ProcessFailed = Drop(processFailed);
        view.on_add_WebMessageReceived = Keep(webMessageReceived);
        view.on_remove_WebMessageReceived = Drop(webMessageReceived);

        // The completion handler is kept unfired, so the backend learns the script was added only
        // when FinishDocumentScript runs.
        view.on_AddScriptToExecuteOnDocumentCreated =
            [this](LPCWSTR script,
                   ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) {
                documentScript = win::Narrow(script);
                documentScriptAdded = ComPtr(done);
                return S_OK;
            };
        // Each posted string is recorded first, then answered as the page would answer it.
        view.on_PostWebMessageAsString = [this](LPCWSTR message) {
            webMessages.emplace_back(message);
            AnswerAsThePage(message);
            return S_OK;
        };
        // When scriptAnswer is set, the completion is posted to the loop, so it arrives on a later
        // turn and never inside this call; without it, the script never completes.
        view.on_ExecuteScriptWithResult =
            [this](LPCWSTR script, ICoreWebView2ExecuteScriptWithResultCompletedHandler* done) {
                scripts.push_back(win::Narrow(script));
                if (scriptAnswer) {
                    PostToWindowsLoop(
                        [answer = scriptAnswer, done = ComPtr(done)] { answer(done.Get()); });
                }
                return S_OK;
            };
    }

    // The token the document script signs its replies with.
    std::string Token() const {
        // Finds the first `['<hex>:'` in the document script; for a script containing `['3fa9:'`
        // this returns "3fa9". With no match it returns an empty token.
        std::smatch match;
        const std::regex signed_reply(R"(\['([0-9a-f]+):')");
        return std::regex_search(documentScript, match, signed_reply) ? match[1].str() : "";
    }

    void FinishDocumentScript(HRESULT result = S_OK) {
        // On failure the assertion returns from this helper only, not from the calling test.
        ASSERT_TRUE(documentScriptAdded);
        documentScriptAdded->Invoke(result, L"1");
    }

    // NavigationStarting (or FrameNavigationStarting) for url; true when cancelled.
    bool StartNavigation(const std::string& url, bool frame = false) {
        FakeCoreWebView2NavigationStartingEventArgs args;
        args.on_get_Uri = Gives(url);
        BOOL cancelled = FALSE;
        args.on_put_Cancel = [&cancelled](BOOL cancel) {
            cancelled = cancel;
            return S_OK;
        };
        // The frame flag chooses which registered handler is raised.
        auto& handler = frame ? frameNavigationStarting : navigationStarting;
        EXPECT_TRUE(handler);
        handler->Invoke(&view, &args);
        // True only if the handler set Cancel to TRUE during the call.
        return cancelled != FALSE;
    }

    void CommitDocument(const std::string& url, bool errorPage = false) {
        // Source is set before the event is raised, so a get_Source made inside the handler
        // already sees the new URL.
        source = url;
        FakeCoreWebView2ContentLoadingEventArgs args;
        args.on_get_IsErrorPage = [errorPage](BOOL* value) {
            *value = errorPage ? TRUE : FALSE;
            return S_OK;
        };
        contentLoading->Invoke(&view, &args);
    }

    void CompleteNavigation(bool success = true) {
        FakeCoreWebView2NavigationCompletedEventArgs args;
        args.on_get_IsSuccess = [success](BOOL* value) {
            *value = success ? TRUE : FALSE;
            return S_OK;
        };
        navigationCompleted->Invoke(&view, &args);
    }

    // A navigation the engine lets through, loaded to its end.
    void LoadDocument(const std::string& url) {
        StartNavigation(url);
        CommitDocument(url);
        CompleteNavigation();
    }

    void FailProcess(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
        FakeCoreWebView2ProcessFailedEventArgs args;
        args.on_get_ProcessFailedKind = [kind](COREWEBVIEW2_PROCESS_FAILED_KIND* value) {
            *value = kind;
            return S_OK;
        };
        processFailed->Invoke(&view, &args);
    }

    void ReceiveMessage(const std::wstring& message) {
        FakeCoreWebView2WebMessageReceivedEventArgs args;
        args.on_TryGetWebMessageAsString = [message](LPWSTR* out) {
            *out = CoTaskCopy(message);
            return S_OK;
        };
        webMessageReceived->Invoke(&view, &args);
    }

    FakeCoreWebView2 view;
    FakeCoreWebView2Settings settings;
    FakeCoreWebView2Environment environment;
    FakeCoreWebView2Profile profile;
    std::vector<COREWEBVIEW2_BROWSING_DATA_KINDS> cleared;
    bool settingsAvailable = true;
    std::map<std::string, std::function<HRESULT(BOOL)>> setters;
    std::map<std::string, BOOL> settingsSet;
    std::vector<std::string> filters;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT filterContext{};
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS filterSources{};

    ComPtr<ICoreWebView2WebResourceRequestedEventHandler> resourceRequested;
    ComPtr<ICoreWebView2NavigationStartingEventHandler> navigationStarting;
    ComPtr<ICoreWebView2NavigationStartingEventHandler> frameNavigationStarting;
    ComPtr<ICoreWebView2NewWindowRequestedEventHandler> newWindowRequested;
    ComPtr<ICoreWebView2ContentLoadingEventHandler> contentLoading;
    ComPtr<ICoreWebView2NavigationCompletedEventHandler> navigationCompleted;
    ComPtr<ICoreWebView2ProcessFailedEventHandler> processFailed;
    ComPtr<ICoreWebView2WebMessageReceivedEventHandler> webMessageReceived;

    std::string documentScript;
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> documentScriptAdded;
    std::string source;
    std::vector<std::string> navigations;
    std::vector<std::wstring> webMessages;
    std::vector<std::string> scripts;
    // How the engine answers a script, on a later turn of the loop; none: never.
    std::function<void(ICoreWebView2ExecuteScriptWithResultCompletedHandler*)> scriptAnswer;
    FakePage page;

private:
    // What the document script does with a request, answered on a later turn.
    void AnswerAsThePage(const std::wstring& message) {
        // A request is at least three characters long and starts with 'P'; the second character
        // 'r' means read, anything else means write. The id runs from index 2 to the first colon.
        // For example, "Pr12:" yields id "12" and the reply "<token>:12:D<value>", while "Pw7:abc"
        // stores "abc" and replies "<token>:7:D".
        if (!page.answers || message.size() < 3 || message[0] != L'P') {
            return;
        }
        const size_t colon = message.find(L':');
        const std::wstring id = message.substr(2, colon - 2);
        std::wstring reply = win::Widen(Token()) + L":" + id + L":";
        // A missing element is checked before the type, and the type before the read/write choice,
        // so N wins over T.
        if (!page.hasElement) {
            reply += L"N";
        } else if (!page.isTextArea) {
            reply += L"T";
        } else if (message[1] == L'r') {
            reply += L"D" + win::Widen(page.value);
        } else {
            page.value = win::Narrow(message.substr(colon + 1));
            reply += L"D";
        }
        // The reply is posted rather than delivered at once, so the backend receives it on a later
        // turn, as it would from a real page. A forged reply replaces the computed one, but a
        // write has already updated the value.
        PostToWindowsLoop(
            [this, reply = page.forgedReply.value_or(reply)] { ReceiveMessage(reply); });
    }
};

// What the view hears of the engine, and its navigation decisions.
struct RecordingSink : IFormEngineEvents {
    bool OnBeforeNavigate(const std::string& url) override {
        asked.push_back(url);
        // With no refuse predicate set, every navigation is allowed; returning true refuses it.
        return refuse && refuse(url);
    }
    void OnNavigationRefused(const std::string& url) override { refused.push_back(url); }
    void OnDocumentComplete(const std::string& url) override { completed.push_back(url); }
    void OnPageProcessEnded() override { ++processEnded; }
    void OnPrintProgress(PrintProgress progress) override { printProgress.push_back(progress); }

    std::function<bool(const std::string&)> refuse;
    std::vector<std::string> asked;
    std::vector<std::string> refused;
    std::vector<std::string> completed;
    int processEnded = 0;
    std::vector<PrintProgress> printProgress;
};

struct FakePrintDialog : IPrintDialog {
    // Counts each call and keeps the setup it was given; returns whatever choice holds, which is
    // nullopt unless a test sets it.
    std::optional<DialogPrintChoice> Choose(const PrintJobSetup& setup) override {
        ++shown;
        lastSetup = setup;
        return choice;
    }
    std::optional<DialogPrintChoice> choice;
    int shown = 0;
    PrintJobSetup lastSetup;
};

inline const std::string kPageUrl = "file:///C:/Program%20Files/Praxora/html/tolv.html";

// The backend over a fake view, with the one engine class over it, attached and with
// the form page loaded unless a test says otherwise.
class WebView2Fixture : public ::testing::Test {
protected:
    // The sink is set before attaching so that setup events have somewhere to go; they are then
    // discarded by the reset below.
    void SetUp() override {
        m_engine.SetEventSink(&m_sink);
        if (m_attachAtStart) {
            ASSERT_TRUE(m_backend.Attach(&m_fake.view));
            // The document script is completed before navigating, in the order the backend sees it
            // with the real engine.
            m_fake.FinishDocumentScript();
            m_engine.Navigate(kPageUrl);
            // Drain runs the queued navigation so it reaches the fake before the load is
            // simulated.
            Drain();
            m_fake.LoadDocument(kPageUrl);
            Drain();
            // Resetting the sink leaves each test only its own events.
            m_sink = RecordingSink{};
        }
    }
    void TearDown() override {
        Drain();  // nothing of this test runs in the next one
        // The timeout is set through the class rather than an instance, so a test that shortens it
        // would otherwise affect the tests after it.
        CFormEngine::SetTimeoutForTesting(30s);
    }

    // A derived fixture can clear this in its constructor, before SetUp runs, in order to attach
    // the backend itself.
    bool m_attachAtStart = true;
    // Members are built in declaration order and destroyed in reverse, so the engine goes before
    // the backend, and the backend before the loop and the fake it uses.
    FakeEngineView m_fake;
    CWindowsEventLoop m_loop;
    FakePrintDialog m_dialog;
    CWebView2Engine m_backend{m_loop, m_dialog, false};
    CFormEngine m_engine{m_backend};
    RecordingSink m_sink;
};

}  // namespace praxora::webview2::testing
