// Patient data stays on this computer: the engine reaches no server, whatever the
// page tries, and the developer tools are off unless asked for.
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include <string>

#include "tests/engine/captured_output.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/loopback_server.h"
#include "tests/support/window_gone.h"

namespace praxora::testing {
namespace {

class PrivacyTest : public EngineTest {};

TEST_F(PrivacyTest, NoRequestOfThePageReachesAServer) {
    LoopbackServer server;
    ASSERT_NE(server.Port(), 0) << "the server could not listen";
    ASSERT_TRUE(server.ConnectOnce());
    ASSERT_TRUE(RunLoopUntil([&] { return server.Connections() == 1; }, 2s))
        << "the server does not count connections";

    Load("network.html");
    const std::string base = "'http://127.0.0.1:" + std::to_string(server.Port()) + "'";
    ASSERT_TRUE(Engine().RunScript("tryEveryRequest(" + base + ");"));
    // Every attempt that reports its end has ended, refused or answered; the frame and the
    // beacon, which report none, went out with them, and before the page leaves below.
    std::string ended;
    const auto allEnded = [&] {
        ended.clear();
        return Engine().RunScript(
                   "document.getElementById('nativeBuffer').value="
                   "window.ended.sort().join(' ');") &&
               Engine().ReadBuffer(ended) == BufferAccess::Done &&
               ended == "fetch image socket style xhr";
    };
    EXPECT_TRUE(RunLoopUntil(allEnded, 10s)) << "only these requests ended: " << ended;
    EXPECT_EQ(server.Connections(), 1) << "a request of the page reached the server";
    // The page leaves for the server; a known page loaded after it shows the engine is done
    // with that navigation.
    ASSERT_TRUE(Engine().RunScript("navigateAway(" + base + ");"));
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            return !m_events.navigations.empty() &&
                   m_events.navigations.back().find("/away.html") != std::string::npos;
        },
        5s));
    ASSERT_NO_FATAL_FAILURE(Load("network.html"));
    EXPECT_EQ(server.Connections(), 1) << "the navigation away reached the server";
}

TEST_F(PrivacyTest, CommandLinksStillReachTheHostBehindTheFilter) {
    Load("network.html");
    ASSERT_TRUE(Engine().RunScript("window.location.href='tolv:about';"));
    ASSERT_TRUE(RunLoopUntil([&] { return !m_events.commandLinks.empty(); }, 5s));
    EXPECT_EQ(m_events.commandLinks[0], "tolv:about");
}

TEST(ConsoleTest, ConsoleMessagesOfThePageAreNotEchoed) {
    // The engine's processes inherit our standard output and error when they start,
    // so the capture begins before the engine is made.
    CapturedOutput output;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "console");
    {
        auto engine = CreateFormEngineWindow(frame, EngineOptions{});
        ASSERT_NE(engine, nullptr);
        RecordingEvents events;
        engine->SetEventSink(&events);
        engine->Navigate(FixturePageUrl("network.html"));
        ASSERT_TRUE(RunLoopUntil([&] { return events.completed > 0; }, 15s));
        ASSERT_TRUE(engine->RunScript("logPatientText('PATIENT-' + 'MARKER-4711');"));
        RunLoopFor(500ms);  // the web process writes its console when it likes; nothing follows
        engine->SetEventSink(nullptr);
    }
    DestroyAndWait(frame);
    EXPECT_EQ(output.Finish().find("PATIENT-MARKER-4711"), std::string::npos);
}

WebKitWebView* NativeView(CFormEngineWindow& engine) {
    auto* webView = static_cast<wxWebView*>(engine.GetWindow());
    return WEBKIT_WEB_VIEW(webView->GetNativeBackend());
}

TEST(EngineSettingsTest, InspectorIsOffUnlessAskedForAndTheEngineIsSandboxed) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "settings");
    for (const bool developerTools : {false, true}) {
        auto engine = CreateFormEngineWindow(frame, EngineOptions{developerTools, {}});
        ASSERT_NE(engine, nullptr);
        WebKitWebView* view = NativeView(*engine);
        EXPECT_EQ(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)),
                  developerTools ? TRUE : FALSE);
        EXPECT_FALSE(webkit_settings_get_enable_write_console_messages_to_stdout(
            webkit_web_view_get_settings(view)));
        EXPECT_TRUE(webkit_web_context_get_sandbox_enabled(webkit_web_view_get_context(view)));
    }
    DestroyAndWait(frame);
}

}  // namespace
}  // namespace praxora::testing
