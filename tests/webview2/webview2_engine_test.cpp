/*
 * Drives CWebView2Engine (m_backend) and the CFormEngine over it (m_engine) against a fake
 * WebView2 view from WebView2Fixture. The tests cover script results, the token-signed exchange
 * buffer, navigation and request filtering, view settings, document and process lifetime, and
 * printing. The fake's handlers record calls or answer them by posting work to the Windows loop.
 * Most tests check that the engine decides inside the engine's callback but reaches the sink or
 * view only after Drain() runs that loop. Several tests build their own FakeEngineView, loop and
 * backend so they can control the order of Attach, Navigate and the document-script completion.
 */
#include "host/webview2/core/webview2_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/webview2/webview2_fixture.h"

namespace praxora::webview2::testing {
namespace {

// --- Scripts -------------------------------------------------------------------------

// How the engine's completion of ExecuteScriptWithResult comes.
using ScriptCompletion = std::function<void(ICoreWebView2ExecuteScriptWithResultCompletedHandler*)>;

// Builds an answer the fake view gives to ExecuteScriptWithResult. Empty `text` reports a
// non-string result through isText FALSE and returns an empty string, and `succeeded` false stands
// for a script that threw.
ScriptCompletion Completes(HRESULT error, bool succeeded, std::optional<std::string> text) {
    // Captures by value because the completion may run after the arguments of the call that built
    // it are gone.
    return [=](ICoreWebView2ExecuteScriptWithResultCompletedHandler* done) {
        FakeCoreWebView2ExecuteScriptResult result;
        result.on_get_Succeeded = [succeeded](BOOL* value) {
            *value = succeeded ? TRUE : FALSE;
            return S_OK;
        };
        result.on_TryGetResultAsString = [text](LPWSTR* out, BOOL* isText) {
            *out = CoTaskCopy(win::Widen(text.value_or("")));
            *isText = text ? TRUE : FALSE;
            return S_OK;
        };
        done->Invoke(error, &result);
    };
}

// A null completion leaves the script unanswered, so the engine's wait can end only by timing out.
struct ScriptCase {
    const char* name;
    ScriptCompletion completion;  // none: the engine never answers
    bool ran;
    WaitOutcome outcome;
};

class ScriptTest : public WebView2Fixture, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptTest, TellsAValueFromAThrowFromNoAnswer) {
    // Keeps the NeverAnswers case to 300 ms instead of the engine's normal timeout.
    CFormEngine::SetTimeoutForTesting(300ms);
    m_fake.scriptAnswer = GetParam().completion;
    EXPECT_EQ(m_engine.RunScript("preparePrintPacket();"), GetParam().ran);
    EXPECT_EQ(m_engine.LastWaitOutcome(), GetParam().outcome);
    ASSERT_EQ(m_fake.scripts.size(), 1u);
    // rfind with position 0 checks that the sent script starts with the caller's text, so the
    // engine may append to it but not prepend.
    EXPECT_EQ(m_fake.scripts[0].rfind("preparePrintPacket();", 0), 0u);
}

// RunScript returns true only when the engine reports S_OK and the script did not throw. An
// undefined result still counts as having run. Throw and EngineError both end the wait as Finished
// but return false. Only the unanswered case gives TimedOut.
INSTANTIATE_TEST_SUITE_P(
    Answers, ScriptTest,
    ::testing::Values(
        ScriptCase{"Value", Completes(S_OK, true, "done"), true, WaitOutcome::Finished},
        ScriptCase{"Undefined", Completes(S_OK, true, std::nullopt), true, WaitOutcome::Finished},
        ScriptCase{"Throw", Completes(S_OK, false, std::nullopt), false, WaitOutcome::Finished},
        ScriptCase{"EngineError", Completes(E_FAIL, true, "done"), false, WaitOutcome::Finished},
        ScriptCase{"NeverAnswers", nullptr, false, WaitOutcome::TimedOut}),
    NamedCase());

// StartScript hands ownership of its answer to the caller, and the answer stays unfinished until
// the loop delivers the completion. A string result arrives in `text` as UTF-8.
TEST_F(WebView2Fixture, AScriptsStringValueComesBackAsUtf8) {
    m_fake.scriptAnswer = Completes(S_OK, true, "Zo\u00eb");
    std::unique_ptr<ScriptAnswer> answer(m_backend.StartScript("'Zo\u00eb'", ScriptWorld::Page));
    EXPECT_FALSE(answer->finished) << "never answered inside the call";
    Drain();
    ASSERT_TRUE(answer->finished);
    EXPECT_TRUE(answer->ran);
    EXPECT_TRUE(answer->answeredText);
    EXPECT_EQ(answer->text, "Zo\u00eb");
}

TEST_F(WebView2Fixture, AnAnswerThatComesAfterTheWaitGaveUpIsDropped) {
    CFormEngine::SetTimeoutForTesting(100ms);
    // The first script's handler is kept, with a reference added, and never answered, so that
    // RunScript gives up after 100 ms. Later scripts are answered on the loop as a throw.
    std::vector<ICoreWebView2ExecuteScriptWithResultCompletedHandler*> late;
    m_fake.view.on_ExecuteScriptWithResult =
        [&late](LPCWSTR, ICoreWebView2ExecuteScriptWithResultCompletedHandler* done) {
            if (late.empty()) {
                done->AddRef();
                late.push_back(done);
            } else {
                PostToWindowsLoop(
                    [done = ComPtr(done)] { Completes(S_OK, false, std::nullopt)(done.Get()); });
            }
            return S_OK;
        };
    EXPECT_FALSE(m_engine.RunScript("loadRecord(x);"));
    EXPECT_EQ(m_engine.LastWaitOutcome(), WaitOutcome::TimedOut);
    ASSERT_EQ(late.size(), 1u);
    // The stored completion is invoked after its wait has ended, and the next call must still see
    // its own result rather than this one.
    Completes(S_OK, true, "late")(late[0]);  // must neither crash nor reach a later call
    late[0]->Release();
    // A false return with Finished shows this call got its own thrown answer, not the stale "late"
    // value.
    EXPECT_FALSE(m_engine.RunScript("throw 1;"));
    EXPECT_EQ(m_engine.LastWaitOutcome(), WaitOutcome::Finished);
}

TEST_F(WebView2Fixture, AnEngineWithoutScriptResultsFailsScriptsAtOnce) {
    // With ICoreWebView2_21 unavailable, RunScript returns false with Finished straight away and
    // sends no script.
    m_fake.view.newestSupported = 19;  // no ICoreWebView2_21
    m_fake.scriptAnswer = Completes(S_OK, true, "x");
    EXPECT_FALSE(m_engine.RunScript("newRecord();"));
    EXPECT_EQ(m_engine.LastWaitOutcome(), WaitOutcome::Finished);
    EXPECT_TRUE(m_fake.scripts.empty());
}

// --- The exchange buffer -------------------------------------------------------------

TEST_F(WebView2Fixture, TheBufferIsWrittenAndReadThroughTheDocumentScript) {
    // Includes quotes, colons, a non-ASCII letter and an emoji, so the text must pass whole
    // through the "Pw" request and the "D" reply.
    const std::string text = "{\"name\":\"Zo\u00eb\",\"note\":\"a:b\"} \U0001F600";
    EXPECT_EQ(m_engine.WriteBuffer(text), BufferAccess::Done);
    EXPECT_EQ(m_fake.page.value, text);
    std::string read;
    EXPECT_EQ(m_engine.ReadBuffer(read), BufferAccess::Done);
    EXPECT_EQ(read, text);
    ASSERT_EQ(m_fake.webMessages.size(), 2u);
    // Offset 2 skips the "Pr" or "Pw" prefix, and the next 16 characters are compared as each
    // request's id.
    EXPECT_NE(m_fake.webMessages[0].substr(2, 16), m_fake.webMessages[1].substr(2, 16))
        << "each request has an id of its own";
}

struct BufferCase {
    const char* name;
    bool hasElement;
    bool isTextArea;
    BufferAccess status;
};

class BufferStatusTest : public WebView2Fixture,
                         public ::testing::WithParamInterface<BufferCase> {};

TEST_P(BufferStatusTest, ThePagesAnswerIsTheStatus) {
    m_fake.page.hasElement = GetParam().hasElement;
    m_fake.page.isTextArea = GetParam().isTextArea;
    // The "kept" value checks that a read ending in NoElement or NotTextArea leaves the caller's
    // string unchanged.
    std::string read = "kept";
    EXPECT_EQ(m_engine.ReadBuffer(read), GetParam().status);
    EXPECT_EQ(m_engine.WriteBuffer("x"), GetParam().status);
    EXPECT_EQ(read, "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BufferStatusTest,
    ::testing::Values(BufferCase{"NoElement", false, false, BufferAccess::NoElement},
                      BufferCase{"NotTextArea", true, false, BufferAccess::NotTextArea}),
    NamedCase());

// A reply with the right id but the wrong token is ignored rather than failing the read. The read
// therefore waits out the 200 ms, returns Failed with TimedOut and leaves `read` unchanged.
TEST_F(WebView2Fixture, AReplyWithoutTheTokenIsNotTakenForTheBuffer) {
    CFormEngine::SetTimeoutForTesting(200ms);
    m_fake.page.value = "the real record";
    // The page posts a reply of its own for the very request, without the token.
    m_fake.view.on_PostWebMessageAsString = [this](LPCWSTR message) {
        const std::wstring request(message);
        // The id runs from after the two-letter prefix up to the first colon, so "Prab12:" gives
        // "ab12".
        const std::wstring id = request.substr(2, request.find(L':') - 2);
        PostToWindowsLoop(
            [this, id] { m_fake.ReceiveMessage(L"0000000000000000:" + id + L":Dforged"); });
        return S_OK;
    };
    std::string read = "kept";
    EXPECT_EQ(m_engine.ReadBuffer(read), BufferAccess::Failed);
    EXPECT_EQ(m_engine.LastWaitOutcome(), WaitOutcome::TimedOut);
    EXPECT_EQ(read, "kept");
}

// With the page not answering, a new committed document finishes the pending read at once with
// Failed, without a Drain.
TEST_F(WebView2Fixture, ARequestOfADocumentThatWasReplacedFailsAtOnce) {
    m_fake.page.answers = false;
    std::unique_ptr<BufferAnswer> pending(m_backend.StartBufferRead());
    m_fake.CommitDocument(kPageUrl);  // reloaded: the old document never answers
    ASSERT_TRUE(pending->finished);
    EXPECT_EQ(pending->status, BufferAccess::Failed);
}

// A document script that failed to install does not stop navigation. A buffer read then fails on
// the loop without posting any web message.
TEST_F(WebView2Fixture, WithoutTheDocumentScriptTheBufferFailsAtOnce) {
    FakeEngineView fake;
    CWebView2Engine backend{m_loop, m_dialog, false};
    ASSERT_TRUE(backend.Attach(&fake.view));
    fake.FinishDocumentScript(E_FAIL);
    backend.Navigate(kPageUrl);
    Drain();
    ASSERT_EQ(fake.navigations, std::vector<std::string>{kPageUrl}) << "the page still loads";
    fake.LoadDocument(kPageUrl);
    std::unique_ptr<BufferAnswer> pending(backend.StartBufferRead());
    Drain();
    ASSERT_TRUE(pending->finished);
    EXPECT_EQ(pending->status, BufferAccess::Failed);
    EXPECT_TRUE(fake.webMessages.empty());
}

TEST_F(WebView2Fixture, AMenuKeyFromThePageReachesTheHostFromTheLoop) {
    std::vector<int> keys;
    m_backend.SetHostKeyHandler([&keys](const HostKey& key) {
        // Ctrl chords are stored as positive codes and others as negative ones, so the expected
        // {83} shows which message arrived and with which modifier.
        keys.push_back(key.ctrl ? key.virtualKey : -key.virtualKey);
    });
    m_fake.ReceiveMessage(win::Widen(m_fake.Token()) + L":K:c:83");
    // The all-zero token is not the fake's Token(), so this message is dropped.
    m_fake.ReceiveMessage(L"0000000000000000:K:c:79");  // not signed by our script
    EXPECT_TRUE(keys.empty()) << "not inside the engine's event";
    Drain();
    EXPECT_EQ(keys, std::vector<int>{83});
}

// --- Navigations ---------------------------------------------------------------------

struct NavigationCase {
    const char* name;
    std::string url;
    bool frame;
    bool viewRefuses;
    bool cancelled;
};

class NavigationTest : public WebView2Fixture,
                       public ::testing::WithParamInterface<NavigationCase> {};

// The view decides inside the engine's event, from its state; what it refused reaches it
// again only on a later turn of the loop, where its command may wait for the page.
TEST_P(NavigationTest, IsDecidedAtOnceAndHandledLater) {
    // StartNavigation returns whether the engine cancelled. The sink's `asked` list shows that the
    // view is asked for every URL, and `refused` is filled only after Drain.
    const auto& c = GetParam();
    m_sink.refuse = [&c](const std::string&) { return c.viewRefuses; };
    EXPECT_EQ(m_fake.StartNavigation(c.url, c.frame), c.cancelled);
    EXPECT_EQ(m_sink.asked, std::vector<std::string>{c.url});
    EXPECT_TRUE(m_sink.refused.empty()) << "nothing is handled inside the engine's event";
    Drain();
    EXPECT_EQ(m_sink.refused,
              c.viewRefuses ? std::vector<std::string>{c.url} : std::vector<std::string>{});
}

// tolv: links are cancelled and handed to the view whatever their case, and so is a file record
// the view refuses. The form page and a data: frame load. http, https and about:blank are
// cancelled even when the view accepts them, and then nothing reaches `refused`.
INSTANTIATE_TEST_SUITE_P(
    Urls, NavigationTest,
    ::testing::Values(NavigationCase{"CommandLink", "tolv:save", false, true, true},
                      NavigationCase{"CommandLinkInAFrame", "TOLV:Open", true, true, true},
                      NavigationCase{"DroppedRecord", "file:///C:/Records/visit-0412.tolv", false,
                                     true, true},
                      NavigationCase{"FormPageAgain", kPageUrl, false, false, false},
                      NavigationCase{"DataInAFrame", "data:text/html,<b>x</b>", true, false, false},
                      // Whatever the view says, a web address is never loaded.
                      NavigationCase{"Web", "https://example.org/", false, false, true},
                      NavigationCase{"WebInAFrame", "http://127.0.0.1:8080/", true, false, true},
                      NavigationCase{"Blank", "about:blank", false, false, true}),
    NamedCase());

// Setting Handled without supplying a NewWindow keeps any window from opening. The requested URL
// is still asked of the view, and a refusal reaches it after Drain.
TEST_F(WebView2Fixture, ANewWindowIsNeverOpenedAndIsJudgedAsANavigation) {
    m_sink.refuse = [](const std::string& url) { return url == "tolv:about"; };
    FakeCoreWebView2NewWindowRequestedEventArgs args;
    args.on_get_Uri = Gives("tolv:about");
    BOOL handled = FALSE;
    args.on_put_Handled = [&handled](BOOL value) {
        handled = value;
        return S_OK;
    };
    m_fake.newWindowRequested->Invoke(&m_fake.view, &args);
    EXPECT_TRUE(handled);
    EXPECT_EQ(std::count(args.calls.begin(), args.calls.end(), "put_NewWindow"), 0);
    EXPECT_TRUE(m_sink.refused.empty());
    Drain();
    EXPECT_EQ(m_sink.refused, std::vector<std::string>{"tolv:about"});
}

TEST_F(WebView2Fixture, ARequestThatIsNotLocalGetsARefusalInsteadOfTheNetwork) {
    // The filter "*", with every context and every source kind, routes every resource request
    // through the engine's handler.
    EXPECT_EQ(m_fake.filters, std::vector<std::string>{"*"});
    EXPECT_EQ(m_fake.filterContext, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    EXPECT_EQ(m_fake.filterSources, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
    std::vector<int> refusals;
    m_fake.environment.on_CreateWebResourceResponse = [&refusals](
                                                          IStream*, int status, LPCWSTR, LPCWSTR,
                                                          ICoreWebView2WebResourceResponse** out) {
        refusals.push_back(status);
        auto* response = new FakeCoreWebView2WebResourceResponse;
        // The fake response frees itself when the engine releases its last reference.
        response->deleteOnLastRelease = true;
        *out = response;
        return S_OK;
    };
    for (const auto& [url, refused] : std::vector<std::pair<std::string, bool>>{
             {"https://fonts.example.com/a.woff2", true},
             {"ws://127.0.0.1:9/", true},
             {"blob:null/1234", true},
             {"file:///C:/Program%20Files/Praxora/html/tolv.css", false},
             {"data:image/png;base64,iVBOR", false}}) {
        FakeCoreWebView2WebResourceRequest request;
        request.on_get_Uri = Gives(url);
        FakeCoreWebView2WebResourceRequestedEventArgs args;
        args.on_get_Request = [&request](ICoreWebView2WebResourceRequest** out) {
            // AddRef gives the engine a reference of its own to release, as a COM out parameter
            // requires.
            request.AddRef();
            *out = &request;
            return S_OK;
        };
        bool answered = false;
        args.on_put_Response = [&answered](ICoreWebView2WebResourceResponse* response) {
            answered = response != nullptr;
            return S_OK;
        };
        refusals.clear();
        // Non-local URLs get a 403 response and never reach the network. file: and data: URLs get
        // no response, so the engine loads them itself.
        m_fake.resourceRequested->Invoke(&m_fake.view, &args);
        EXPECT_EQ(answered, refused) << url;
        EXPECT_EQ(refusals, refused ? std::vector<int>{403} : std::vector<int>{}) << url;
    }
}

// A Navigate made before Attach is held until the document script is installed and the loop has
// turned. Only then is it sent, so the page cannot load without the buffer script.
TEST(WebView2AttachTest, TheFirstNavigationWaitsForTheDocumentScript) {
    FakeEngineView fake;
    CWindowsEventLoop loop;
    FakePrintDialog dialog;
    CWebView2Engine backend{loop, dialog, false};
    backend.Navigate(kPageUrl);  // before the view exists
    ASSERT_TRUE(backend.Attach(&fake.view));
    Drain();
    EXPECT_TRUE(fake.navigations.empty()) << "the page would miss the buffer's script";
    EXPECT_NE(fake.documentScript.find(fake.Token()), std::string::npos);
    // The fake's token is 32 characters, unlike the 16-character one used in the parser tests.
    EXPECT_EQ(fake.Token().size(), 32u);
    fake.FinishDocumentScript();
    EXPECT_TRUE(fake.navigations.empty()) << "not inside the engine's completion";
    Drain();
    EXPECT_EQ(fake.navigations, std::vector<std::string>{kPageUrl});
}

// Without the environment, the engine cannot create refusal responses. Attach then fails, and
// later navigations never reach the view.
TEST(WebView2AttachTest, AViewThatCannotBeKeptOffTheNetworkIsNeverNavigated) {
    FakeEngineView fake;
    fake.view.on_get_Environment = nullptr;  // no way to refuse a request
    CWindowsEventLoop loop;
    FakePrintDialog dialog;
    CWebView2Engine backend{loop, dialog, false};
    EXPECT_FALSE(backend.Attach(&fake.view));
    backend.Navigate(kPageUrl);
    Drain();
    EXPECT_TRUE(fake.navigations.empty());
    EXPECT_FALSE(backend.HasDocument());
}

struct PrivacyCase {
    const char* name;
    bool developer;
};

class PrivacyTest : public ::testing::TestWithParam<PrivacyCase> {};

TEST_P(PrivacyTest, TheEngineKeepsNothingAndOffersOnlyWhatTheDeveloperSwitchAllows) {
    FakeEngineView fake;
    CWindowsEventLoop loop;
    FakePrintDialog dialog;
    // Devtools and default context menus follow the developer switch, and every other listed
    // setting is fixed. Attach also clears all profile browsing data.
    CWebView2Engine backend{loop, dialog, GetParam().developer};
    ASSERT_TRUE(backend.Attach(&fake.view));
    const BOOL developer = GetParam().developer ? TRUE : FALSE;
    const std::map<std::string, BOOL> expected{
        {"IsScriptEnabled", TRUE},
        {"IsWebMessageEnabled", TRUE},
        {"AreHostObjectsAllowed", FALSE},
        {"IsStatusBarEnabled", FALSE},
        {"AreDevToolsEnabled", developer},
        {"AreDefaultContextMenusEnabled", developer},
        {"AreBrowserAcceleratorKeysEnabled", FALSE},
        {"IsPasswordAutosaveEnabled", FALSE},
        {"IsGeneralAutofillEnabled", FALSE},
        {"IsSwipeNavigationEnabled", FALSE},
        {"IsReputationCheckingRequired", FALSE},
    };
    EXPECT_EQ(fake.settingsSet, expected);
    EXPECT_EQ(
        fake.cleared,
        std::vector<COREWEBVIEW2_BROWSING_DATA_KINDS>{COREWEBVIEW2_BROWSING_DATA_KINDS_ALL_PROFILE})
        << "nothing of an earlier run is kept";
}

INSTANTIATE_TEST_SUITE_P(Switch, PrivacyTest,
                         ::testing::Values(PrivacyCase{"Release", false},
                                           PrivacyCase{"Developer", true}),
                         NamedCase());

// --- Documents and the page's process --------------------------------------------------

TEST(WebView2DocumentTest, OnlyOurOwnLoadedDocumentCounts) {
    // The about:blank start page and an error-page commit leave HasDocument false. The commit of
    // the form page sets it. Of the two completions, the sink receives one completed event for the
    // page, delivered only by Drain.
    FakeEngineView fake;
    CWindowsEventLoop loop;
    FakePrintDialog dialog;
    CWebView2Engine backend{loop, dialog, false};
    CFormEngine engine{backend};
    RecordingSink sink;
    engine.SetEventSink(&sink);
    ASSERT_TRUE(backend.Attach(&fake.view));
    fake.FinishDocumentScript();
    fake.LoadDocument("about:blank");  // the engine's own start page
    Drain();
    EXPECT_FALSE(backend.HasDocument());
    engine.Navigate(kPageUrl);
    Drain();
    fake.StartNavigation(kPageUrl);
    fake.CommitDocument(kPageUrl, /*errorPage=*/true);
    EXPECT_FALSE(backend.HasDocument()) << "an error page is no document of ours";
    fake.CommitDocument(kPageUrl);
    EXPECT_TRUE(backend.HasDocument()) << "from the commit on";
    EXPECT_TRUE(sink.completed.empty());
    fake.CompleteNavigation(false);
    fake.CompleteNavigation(true);
    EXPECT_TRUE(sink.completed.empty()) << "not inside the engine's event";
    Drain();
    EXPECT_EQ(sink.completed, std::vector<std::string>{kPageUrl});
}

struct ProcessCase {
    const char* name;
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
    bool pageGone;
};

class ProcessFailedTest : public WebView2Fixture,
                          public ::testing::WithParamInterface<ProcessCase> {};

// Only render or browser process exit drops the document and finishes the pending read at once.
// The sink hears of it after Drain. Unresponsive, frame and GPU failures leave both untouched.
TEST_P(ProcessFailedTest, OnlyAProcessThatTookThePageEndsIt) {
    m_fake.page.answers = false;
    std::unique_ptr<BufferAnswer> pending(m_backend.StartBufferRead());
    m_fake.FailProcess(GetParam().kind);
    EXPECT_EQ(m_sink.processEnded, 0) << "not inside the engine's event";
    EXPECT_EQ(m_backend.HasDocument(), !GetParam().pageGone);
    EXPECT_EQ(pending->finished, GetParam().pageGone) << "a gone page answers nothing";
    Drain();
    EXPECT_EQ(m_sink.processEnded, GetParam().pageGone ? 1 : 0);
    if (!pending->finished) {
        pending.release()->abandoned = true;  // the backend frees it with the others
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProcessFailedTest,
    ::testing::Values(
        ProcessCase{"PageProcess", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, true},
        ProcessCase{"Browser", COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, true},
        ProcessCase{"Unresponsive", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
                    false},
        ProcessCase{"FramesProcess", COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED,
                    false},
        ProcessCase{"Gpu", COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, false}),
    NamedCase());

TEST_F(WebView2Fixture, AWaitingScriptEndsWhenThePageProcessEnds) {
    // The 30 s timeout is far above the 5 s bound, so finishing fast shows the process failure
    // ended the wait.
    CFormEngine::SetTimeoutForTesting(30s);
    m_fake.view.on_ExecuteScriptWithResult =
        [this](LPCWSTR, ICoreWebView2ExecuteScriptWithResultCompletedHandler*) {
            PostToWindowsLoop([this] {
                m_fake.FailProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
            });
            return S_OK;
        };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_engine.RunScript("collectRecord();"));
    EXPECT_EQ(m_engine.LastWaitOutcome(), WaitOutcome::Finished);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// The browser process ended: the view is dead for good. The page comes back in a new view,
// which the navigation waits for.
TEST_F(WebView2Fixture, ALostViewIsReplacedAndThePageLoadsInTheNewOne) {
    // After browser exit, the lost-view handler and processEnded arrive on the loop. Navigate then
    // sends nothing to the dead view.
    int lost = 0;
    m_backend.SetViewLostHandler([&lost] { ++lost; });
    m_fake.FailProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    EXPECT_EQ(lost, 0) << "not inside the engine's event";
    m_fake.navigations.clear();
    Drain();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(m_sink.processEnded, 1);
    m_engine.Navigate(kPageUrl);  // what the view does to recover
    Drain();
    EXPECT_TRUE(m_fake.navigations.empty()) << "never on the dead view";

    // Holds the dead view's document-script completion so it can be invoked after a new view is
    // attached.
    const auto lateScriptAnswer = m_fake.documentScriptAdded;
    m_backend.Detach();
    EXPECT_FALSE(m_fake.navigationStarting) << "the dead view's handlers are gone";
    FakeEngineView replacement;
    ASSERT_TRUE(m_backend.Attach(&replacement.view));
    // A completion for the old view must not start the pending navigation on the new one.
    lateScriptAnswer->Invoke(S_OK, L"1");  // about the dead view: changes nothing
    Drain();
    EXPECT_TRUE(replacement.navigations.empty()) << "waits for its own document script";
    replacement.FinishDocumentScript();
    Drain();
    EXPECT_EQ(replacement.navigations, std::vector<std::string>{kPageUrl});
    replacement.LoadDocument(kPageUrl);
    Drain();
    EXPECT_TRUE(m_backend.HasDocument());
    EXPECT_EQ(m_sink.completed, std::vector<std::string>{kPageUrl});
    // Detaching before `replacement` is destroyed leaves no handlers registered on the freed fake.
    m_backend.Detach();  // before the replacement goes
}

// --- Printing --------------------------------------------------------------------------

struct PrintRecord {
    // Maps each printing setting the engine sets to that value as text.
    std::map<std::string, std::wstring> set;
    // Holds Print's completion only when Print succeeds, so the test can end the job later.
    ComPtr<ICoreWebView2PrintCompletedHandler> completion;
    int prints = 0;
};

// Print settings that remember what was put into them.
std::function<HRESULT(ICoreWebView2PrintSettings**)> RecordingPrintSettings(PrintRecord& record) {
    // Each call makes a fresh settings object that deletes itself on last release. Every setter
    // writes into `record`, so `record` must outlive the engine's use of the settings.
    return [&record](ICoreWebView2PrintSettings** out) {
        auto* settings = new FakeCoreWebView2PrintSettings;
        settings->deleteOnLastRelease = true;
        settings->on_put_PrinterName = [&record](LPCWSTR name) {
            record.set["printer"] = name;
            return S_OK;
        };
        settings->on_put_Copies = [&record](INT32 copies) {
            record.set["copies"] = std::to_wstring(copies);
            return S_OK;
        };
        settings->on_put_PageWidth = [&record](double inches) {
            record.set["width"] = std::to_wstring(inches);
            return S_OK;
        };
        settings->on_put_PageHeight = [&record](double inches) {
            record.set["height"] = std::to_wstring(inches);
            return S_OK;
        };
        settings->on_put_ShouldPrintHeaderAndFooter = [&record](BOOL value) {
            record.set["headerAndFooter"] = value ? L"yes" : L"no";
            return S_OK;
        };
        settings->on_put_PageRanges = [&record](LPCWSTR ranges) {
            record.set["pages"] = ranges;
            return S_OK;
        };
        *out = settings;
        return S_OK;
    };
}

struct DialogPrintCase {
    const char* name;
    bool chosen;
    // The HRESULT returned by Print itself. `error` and `status` go to the completion.
    HRESULT started;
    HRESULT error;
    COREWEBVIEW2_PRINT_STATUS status;
    // The events the sink must have received by the end, in order.
    std::vector<PrintProgress> progress;
};

class DialogPrintTest : public WebView2Fixture,
                        public ::testing::WithParamInterface<DialogPrintCase> {};

TEST_P(DialogPrintTest, TellsItsEndAsEvents) {
    const auto& c = GetParam();
    PrintRecord record;
    m_fake.environment.on_CreatePrintSettings = RecordingPrintSettings(record);
    m_fake.view.on_Print = [&record, &c](ICoreWebView2PrintSettings*,
                                         ICoreWebView2PrintCompletedHandler* done) {
        ++record.prints;
        if (SUCCEEDED(c.started)) {
            // Storing the handler only on success means the test does not invoke a completion for
            // a print that never started.
            record.completion = ComPtr(done);  // the engine calls back only what it started
        }
        return c.started;
    };
    if (c.chosen) {
        DialogPrintChoice choice;
        choice.printerName = L"Front desk \u00e9";
        choice.copies = 2;
        choice.pageRanges = L"1-2";
        m_dialog.choice = choice;
    }
    m_engine.PrintWithDialog(PrintFileProposal{"Doe, Jane", "C:/Users/x/Documents"});
    EXPECT_EQ(m_dialog.shown, 1);
    EXPECT_EQ(m_dialog.lastSetup.proposal.documentName, "Doe, Jane");
    if (record.completion) {
        Drain();
        // JobSent reaches the sink before the engine's completion arrives.
        EXPECT_EQ(m_sink.printProgress, std::vector<PrintProgress>{PrintProgress::JobSent});
        record.completion->Invoke(c.error, c.status);
    }
    Drain();
    EXPECT_EQ(m_sink.printProgress, c.progress);
    EXPECT_EQ(record.prints, c.chosen ? 1 : 0);
    if (c.chosen) {
        EXPECT_EQ(record.set["printer"], L"Front desk \u00e9");
        EXPECT_EQ(record.set["copies"], L"2");
        EXPECT_EQ(record.set["pages"], L"1-2");
        // The engine sets the page size to 8.5 by 11 inches, as the PageWidth and PageHeight
        // setters record, and turns headers and footers off.
        EXPECT_EQ(record.set["width"], std::to_wstring(8.5));
        EXPECT_EQ(record.set["height"], std::to_wstring(11.0));
        EXPECT_EQ(record.set["headerAndFooter"], L"no");
    }
}

// A dialog closed without a choice gives only Cancelled and no Print call. Once a printer is
// chosen, JobSent always comes first. It is followed by HandedOn on success, and by Failed on an
// unavailable printer, an error in the completion, or Print refusing to start.
INSTANTIATE_TEST_SUITE_P(
    Ends, DialogPrintTest,
    ::testing::Values(DialogPrintCase{"Cancelled",
                                      false,
                                      S_OK,
                                      S_OK,
                                      COREWEBVIEW2_PRINT_STATUS_SUCCEEDED,
                                      {PrintProgress::Cancelled}},
                      DialogPrintCase{"Printed",
                                      true,
                                      S_OK,
                                      S_OK,
                                      COREWEBVIEW2_PRINT_STATUS_SUCCEEDED,
                                      {PrintProgress::JobSent, PrintProgress::HandedOn}},
                      DialogPrintCase{"PrinterUnavailable",
                                      true,
                                      S_OK,
                                      S_OK,
                                      COREWEBVIEW2_PRINT_STATUS_PRINTER_UNAVAILABLE,
                                      {PrintProgress::JobSent, PrintProgress::Failed}},
                      DialogPrintCase{"EngineError",
                                      true,
                                      S_OK,
                                      E_ABORT,
                                      COREWEBVIEW2_PRINT_STATUS_SUCCEEDED,
                                      {PrintProgress::JobSent, PrintProgress::Failed}},
                      DialogPrintCase{"NotStarted",
                                      true,
                                      E_FAIL,
                                      S_OK,
                                      COREWEBVIEW2_PRINT_STATUS_SUCCEEDED,
                                      {PrintProgress::JobSent, PrintProgress::Failed}}),
    NamedCase());

TEST_F(WebView2Fixture, WithoutPrintSettingsNoDialogIsShownAndThePrintFails) {
    // The fixture's environment supplies no print settings here, so the dialog is skipped and
    // Failed is the only event.
    m_engine.PrintWithDialog(PrintFileProposal{});
    Drain();
    EXPECT_EQ(m_dialog.shown, 0);
    EXPECT_EQ(m_sink.printProgress, std::vector<PrintProgress>{PrintProgress::Failed});
}

struct PdfCase {
    const char* name;
    HRESULT error;
    BOOL printed;
    bool result;
};

class PdfTest : public WebView2Fixture, public ::testing::WithParamInterface<PdfCase> {};

TEST_P(PdfTest, IsCompleteOnlyWhenTheEngineSaysSo) {
    PrintRecord record;
    m_fake.environment.on_CreatePrintSettings = RecordingPrintSettings(record);
    std::wstring path;
    m_fake.view.on_PrintToPdf = [&path](LPCWSTR file, ICoreWebView2PrintSettings*,
                                        ICoreWebView2PrintToPdfCompletedHandler* done) {
        path = file;
        // The answer is posted to the loop, so PrintToPdf has to keep the loop running until it
        // comes.
        PostToWindowsLoop(
            [done = ComPtr(done)] { done->Invoke(GetParam().error, GetParam().printed); });
        return S_OK;
    };
    // The forward-slash path reaches the engine as a wide path with backslashes. The result is
    // true only with S_OK and a printed flag of TRUE.
    EXPECT_EQ(m_engine.PrintToPdf("C:/Users/x/AppData/Local/Temp/praxora-1/preview.pdf"),
              GetParam().result);
    EXPECT_EQ(path, L"C:\\Users\\x\\AppData\\Local\\Temp\\praxora-1\\preview.pdf");
    EXPECT_EQ(record.set["headerAndFooter"], L"no");
}

INSTANTIATE_TEST_SUITE_P(Completions, PdfTest,
                         ::testing::Values(PdfCase{"Printed", S_OK, TRUE, true},
                                           PdfCase{"NotPrinted", S_OK, FALSE, false},
                                           PdfCase{"EngineError", E_FAIL, TRUE, false}),
                         NamedCase());

}  // namespace
}  // namespace praxora::webview2::testing
