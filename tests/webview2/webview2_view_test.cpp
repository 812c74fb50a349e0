// The view over the WebView2 backend, as the program puts them together: what the page
// asks for and what the engine reports reach the view's operations through the
// backend's events, and only from the message loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/tolv_view.h"
#include "storage/paths.h"
#include "tests/support/fake_host_ui.h"
#include "tests/support/private_data_home.h"
#include "tests/support/test_platform.h"
#include "tests/webview2/webview2_fixture.h"

namespace praxora::webview2::testing {
namespace {

using praxora::testing::FakeHostUi;
using praxora::testing::PrivateDataHome;

// Same setup as WebView2Fixture, with CTolvView on top of the engine, a fake host UI and a private
// data home.
class ViewOverWebView2Test : public ::testing::Test {
protected:
    void SetUp() override {
        // The page runs every script it is given.
        m_fake.scriptAnswer = [](ICoreWebView2ExecuteScriptWithResultCompletedHandler* done) {
            FakeCoreWebView2ExecuteScriptResult result;
            result.on_get_Succeeded = [](BOOL* value) {
                *value = TRUE;
                return S_OK;
            };
            result.on_TryGetResultAsString = [](LPWSTR* out, BOOL* isText) {
                *out = nullptr;
                *isText = FALSE;
                return S_OK;
            };
            done->Invoke(S_OK, &result);
        };
        ASSERT_TRUE(m_backend.Attach(&m_fake.view));
        m_fake.FinishDocumentScript();
        m_engine.Navigate(kPageUrl);  // as the view's first update does
        Drain();
        m_fake.LoadDocument(kPageUrl);
        Drain();
        // Setup must end with no errors shown to the user.
        ASSERT_TRUE(m_ui.errors.empty());
        // Cleared so that Ran counts only the scripts run by the test itself.
        m_fake.scripts.clear();
    }
    void TearDown() override { Drain(); }

    // Counts the scripts that start with the given text: rfind at position 0 is a prefix test, so
    // "loadRecord(" matches "loadRecord({...})".
    int Ran(const std::string& script) const {
        return static_cast<int>(
            std::count_if(m_fake.scripts.begin(), m_fake.scripts.end(),
                          [&script](const std::string& ran) { return ran.rfind(script, 0) == 0; }));
    }

    // Declared first so that the root exists before m_root and the view's recovery path are
    // derived from it.
    PrivateDataHome m_home;
    std::filesystem::path m_root = m_home.Root();
    FakeEngineView m_fake;
    CWindowsEventLoop m_loop;
    FakePrintDialog m_dialog;
    CWebView2Engine m_backend{m_loop, m_dialog, false};
    CFormEngine m_engine{m_backend};
    FakeHostUi m_ui;
    CTolvView m_view{m_engine, m_ui,
                     CTolvView::Options{std::string(praxora::testing::kExampleProgramPath),
                                        (m_root / "recovery").u8string()}};
};

TEST_F(ViewOverWebView2Test, ACommandLinkIsRefusedAtOnceAndItsCommandRunsFromTheLoop) {
    // True means the handler cancelled the navigation; the command's script runs only later, from
    // the loop.
    EXPECT_TRUE(m_fake.StartNavigation("tolv:fake"));
    EXPECT_EQ(Ran("fillTestData();"), 0) << "no script inside the engine's event";
    Drain();
    EXPECT_EQ(Ran("fillTestData();"), 1);
}

TEST_F(ViewOverWebView2Test, ADroppedRecordIsOpenedThroughTheBuffer) {
    const std::string record =
        "{\"format\":\"praxora-tolv-record\",\"fields\":{\"name\":\"Zo\u00eb\"}}";
    const auto path = m_root / "visit.tolv";
    // A UTF-8 byte-order mark precedes the record, and the page's buffer is expected to hold the
    // record without it.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" << record;
    EXPECT_TRUE(m_fake.StartNavigation(FileUrlFromPath(path.u8string())));
    // Nothing is posted inside the event; the buffer write happens from the loop.
    EXPECT_TRUE(m_fake.webMessages.empty());
    Drain();
    EXPECT_TRUE(m_ui.errors.empty());
    EXPECT_EQ(m_fake.page.value, record) << "the record went into the page's buffer";
    EXPECT_EQ(Ran("loadRecord("), 1);
    EXPECT_EQ(m_view.CurrentPath(), path.u8string());
}

TEST_F(ViewOverWebView2Test, APageProcessThatEndedIsReloadedAndTheUserTold) {
    // Cleared so that only the reload's navigation is counted.
    m_fake.navigations.clear();
    m_fake.FailProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
    EXPECT_TRUE(m_fake.navigations.empty()) << "nothing inside the engine's event";
    Drain();
    ASSERT_EQ(m_fake.navigations, std::vector<std::string>{kPageUrl}) << "the form page again";
    // The warning waits until the reloaded page has finished loading.
    EXPECT_TRUE(m_ui.warnings.empty());
    m_fake.LoadDocument(kPageUrl);
    Drain();
    ASSERT_EQ(m_ui.warnings.size(), 1u);
    // rfind at 0 checks that the warning starts with this text.
    EXPECT_EQ(m_ui.warnings[0].rfind("The form stopped working and had to be reloaded.", 0), 0u);
}

}  // namespace
}  // namespace praxora::webview2::testing
