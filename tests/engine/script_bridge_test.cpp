// The script bridge against the real engine: texts cross exactly, failures are told
// apart, and a page cannot break the host's access to the exchange buffer.
#include <chrono>
#include <string>

#include "host/form_engine_core.h"
#include "host/tolv_view.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/fake_host_ui.h"

namespace praxora::testing {
namespace {

// Fixture that pairs the loaded engine with a CTolvView and a fake host UI. The view is built from
// Engine() and m_ui after Load, and TearDown destroys it before the base fixture's teardown runs.
class ScriptBridgeTest : public EngineTest {
protected:
    void LoadWithView(const std::string& page) {
        Load(page);
        m_view = std::make_unique<CTolvView>(Engine(), m_ui);
    }
    void TearDown() override {
        m_view.reset();
        EngineTest::TearDown();
    }

    FakeHostUi m_ui;
    std::unique_ptr<CTolvView> m_view;
};

// One round-trip case: the name labels the test through PrintTo and NamedBy.
struct TextCase {
    const char* name;
    std::string text;
    std::string expected;  // what comes back: the text up to its first NUL
};

// GoogleTest prints parameters with this in test output, so printing only the name keeps texts
// such as the 16 MiB one out of failure messages.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class BufferRoundTripTest : public ScriptBridgeTest,
                            public ::testing::WithParamInterface<TextCase> {};

// back starts as "stale", so a Get that reports success without writing fails the check. The sizes
// are compared apart and the contents only through a bool, so a failing 16 MiB case reports two
// lengths instead of the whole strings.
TEST_P(BufferRoundTripTest, TextComesBackExactly) {
    const TextCase& c = GetParam();
    LoadWithView("buffer.html");
    ASSERT_TRUE(m_view->SetNativeBuffer(c.text));
    std::string back = "stale";
    ASSERT_TRUE(m_view->GetNativeBuffer(back));
    EXPECT_EQ(back.size(), c.expected.size());
    EXPECT_TRUE(back == c.expected);
}

// Appends whole units until the length reaches bytes, so no multibyte character is split; the
// result can overshoot by less than one unit (unit "ab", bytes 3 gives "abab"), which the reserve
// covers.
std::string Repeat(const std::string& unit, size_t bytes) {
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes) {
        text += unit;
    }
    return text;
}

// Quotes, a backslash, </script>, U+2028/U+2029 and ${...} all need care when text is put into a
// script or page, so one text carries every kind.
const std::string kMixed = "Émilie 张伟 😀 \"quoted\" 'single' \\ </script> \u2028\u2029 ${x} \n";

// nul_inside builds its string with an explicit length of 12, so the NUL and "after" are really in
// it. 16u << 20 is 16,777,216 bytes, rounded up to whole units.
INSTANTIATE_TEST_SUITE_P(
    Texts, BufferRoundTripTest,
    ::testing::Values(
        TextCase{"empty", "", ""}, TextCase{"ascii", "Patient record 42", "Patient record 42"},
        TextCase{"accented", "é à ü ß", "é à ü ß"}, TextCase{"cjk", "张伟 李娜", "张伟 李娜"},
        TextCase{"emoji", "😀🩺", "😀🩺"}, TextCase{"script_breakers", kMixed, kMixed},
        // A textarea keeps line breaks as LF only: the engine normalizes CR LF and CR.
        TextCase{"line_breaks_and_tabs", "a\r\nb\tc\rd\n", "a\nb\tc\nd\n"},
        TextCase{"control_characters", "\x01\x1f\x7f\t", "\x01\x1f\x7f\t"},
        TextCase{"nul_inside", std::string("before\0after", 12), "before"},
        TextCase{"sixteen_mib_non_ascii", Repeat("ÄÖÜ张😀", 16u << 20),
                 Repeat("ÄÖÜ张😀", 16u << 20)}),
    NamedBy(&TextCase::name));

// In JavaScript "é😀" has length 3: é is one UTF-16 unit, and codePointAt(1) joins the surrogate
// pair into 0x1F600. Any other length or code point makes the script throw and RunScript return
// false.
TEST_F(ScriptBridgeTest, PageSeesTheTextAsWritten) {
    LoadWithView("buffer.html");
    ASSERT_TRUE(m_view->SetNativeBuffer("é😀"));
    // Three UTF-16 units: é, then the emoji's surrogate pair.
    EXPECT_TRUE(m_view->RunScript(
        "var v=document.getElementById('nativeBuffer').value;"
        "if(v.length!==3||v.codePointAt(1)!==0x1F600)throw new Error('wrong text');"));
}

TEST_F(ScriptBridgeTest, PageWrittenTextReachesTheHost) {
    LoadWithView("buffer.html");
    ASSERT_TRUE(
        m_view->RunScript("document.getElementById('nativeBuffer').value='"
                          "line1\\n\\u00e9\\ud83d\\ude00\\u0000cut';"));
    std::string text;
    ASSERT_TRUE(m_view->GetNativeBuffer(text));
    EXPECT_EQ(text, "line1\né😀");
}

// succeeds is the result RunScript must return for script.
struct ScriptCase {
    const char* script;
    bool succeeds;
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << '"' << c.script << '"';
}

class RunScriptTest : public ScriptBridgeTest, public ::testing::WithParamInterface<ScriptCase> {};

// An empty script and a comment-only one count as success. A syntax error and a thrown error both
// give false.
TEST_P(RunScriptTest, TrueExactlyWhenTheScriptRanWithoutThrowing) {
    LoadWithView("buffer.html");
    EXPECT_EQ(m_view->RunScript(GetParam().script), GetParam().succeeds);
}

INSTANTIATE_TEST_SUITE_P(Scripts, RunScriptTest,
                         ::testing::Values(ScriptCase{"", true}, ScriptCase{"var a = 1;", true},
                                           ScriptCase{"// a comment only", true},
                                           ScriptCase{"document.body", true},
                                           ScriptCase{"throw new Error('x');", false},
                                           ScriptCase{"missingFunction();", false},
                                           ScriptCase{"this is not javascript", false}),
                         NamedBy(&ScriptCase::script));

// The right side is evaluated before the assignment. When it throws, RunScript gives false and the
// buffer must still hold the earlier "kept".
TEST_F(ScriptBridgeTest, BufferKeepsItsValueAfterAScriptThatFailedToWriteIt) {
    LoadWithView("buffer.html");
    ASSERT_TRUE(m_view->SetNativeBuffer("kept"));
    EXPECT_FALSE(
        m_view->RunScript("document.getElementById('nativeBuffer').value=collectRecord();"));
    std::string text;
    ASSERT_TRUE(m_view->GetNativeBuffer(text));
    EXPECT_EQ(text, "kept");
}

// status is what the engine's raw WriteBuffer returns; accessible is what the view's Set and Get
// must both return.
struct ElementCase {
    const char* page;
    BufferAccess status;  // what the engine tells of a write
    bool accessible;
};

void PrintTo(const ElementCase& c, std::ostream* os) {
    *os << c.page;
}

class BufferElementTest : public ScriptBridgeTest,
                          public ::testing::WithParamInterface<ElementCase> {};

// text starts as "held before", so the inaccessible cases also prove GetNativeBuffer leaves the
// output empty when it fails.
TEST_P(BufferElementTest, OnlyATextareaServesAsTheBuffer) {
    const ElementCase& c = GetParam();
    LoadWithView(c.page);
    EXPECT_EQ(Engine().WriteBuffer("probe"), c.status);
    EXPECT_EQ(m_view->SetNativeBuffer("written"), c.accessible);
    std::string text = "held before";
    EXPECT_EQ(m_view->GetNativeBuffer(text), c.accessible);
    EXPECT_EQ(text, c.accessible ? "written" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BufferElementTest,
    ::testing::Values(ElementCase{"buffer.html", BufferAccess::Done, true},
                      ElementCase{"no_buffer.html", BufferAccess::NoElement, false},
                      ElementCase{"div_buffer.html", BufferAccess::NotTextArea, false},
                      // Redefines document.getElementById and the textarea's value property
                      // in its own world; the host's access does not see that.
                      ElementCase{"hostile.html", BufferAccess::Done, true}),
    NamedBy(&ElementCase::page));

// The timeout is lowered to 500 ms while the script spins for 3000 ms. Finishing under 2500 ms
// shows the call gave up instead of waiting out the loop. The static timeout is set back to 30000
// ms before the later calls, which may have to wait for the loop to end.
TEST_F(ScriptBridgeTest, PageThatNeverAnswersFailsTheCallAndTheHostGoesOn) {
    LoadWithView("buffer.html");
    CFormEngine::SetTimeoutForTesting(500ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_view->RunScript("var t=Date.now();while(Date.now()-t<3000){}"));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The extension's messages wait for the same busy page: the write is given up too.
    EXPECT_FALSE(m_view->SetNativeBuffer("during the stall"));
    CFormEngine::SetTimeoutForTesting(30000ms);
    EXPECT_LT(waited, 2500ms);
    // Once the page is free again, the bridge works as before.
    EXPECT_TRUE(m_view->SetNativeBuffer("after the stall"));
    std::string text;
    EXPECT_TRUE(m_view->GetNativeBuffer(text));
    EXPECT_EQ(text, "after the stall");
}

}  // namespace
}  // namespace praxora::testing
