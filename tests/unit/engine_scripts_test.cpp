/*
 * Checks CEngineScripts against FakeBackend, an engine whose answers arrive only when the bridge
 * pumps. CEngineScripts runs page scripts, looks up the buffer element, and reads and writes the
 * buffer. Each call first checks for a document, then starts a request that returns a newly
 * allocated answer, then pumps until that answer is filled or the timeout passes. The fake fills
 * its latest script and buffer answers through AnswerToFill, which gives null for any answer the
 * bridge has abandoned. The timeout is set through a class-wide setter, so the fixture puts it
 * back after each test.
 */
#include "host/engine_scripts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/buffer_protocol.h"

namespace praxora {
namespace {

using namespace std::chrono_literals;

// An engine whose answers come on the next pump round, or never: a page that hangs.
class FakeBackend : public IEngineBackend {
public:
    // When false, HasDocument reports no page, and the bridge must then start no request at all.
    bool hasDocument = true;
    // When false, PumpOnce only sleeps and delivers nothing, as a hung page would.
    bool answers = true;
    // By default a script ran and a buffer access is Done; tests replace these to shape the
    // answer.
    std::function<void(ScriptAnswer&)> scriptReply = [](ScriptAnswer& answer) {
        answer.ran = true;
    };
    std::function<void(BufferAnswer&)> bufferReply = [](BufferAnswer& answer) {
        answer.status = BufferAccess::Done;
    };

    std::vector<std::pair<std::string, ScriptWorld>> scripts;
    std::vector<std::string> writes;
    int reads = 0;
    int pumps = 0;

    bool HasDocument() const override { return hasDocument; }

    // Only the newest pending answer is kept: a second request before delivery replaces the
    // pointer in m_script.
    ScriptAnswer* StartScript(const std::string& script, ScriptWorld world) override {
        scripts.emplace_back(script, world);
        m_script = new ScriptAnswer;
        return m_script;
    }
    BufferAnswer* StartBufferRead() override {
        ++reads;
        m_buffer = new BufferAnswer;
        return m_buffer;
    }
    BufferAnswer* StartBufferWrite(std::string_view text) override {
        writes.emplace_back(text);
        m_buffer = new BufferAnswer;
        return m_buffer;
    }

    // Sleeps at most 2 ms rather than the full maxWait, so a timeout test measures the bridge's
    // bound, not the fake's sleep.
    void PumpOnce(std::chrono::milliseconds maxWait) override {
        ++pumps;
        if (!answers) {
            std::this_thread::sleep_for(std::min(maxWait, 2ms));
            return;
        }
        DeliverAnswers();
    }

    // The engine's callbacks: they fill the answers, or free those given up.
    void DeliverAnswers() {
        // std::exchange empties the slot first, so each answer is delivered once; AnswerToFill
        // yields null for an answer the bridge gave up on and frees it, so the reply never writes
        // into it.
        if (m_script != nullptr) {
            if (auto* answer = AnswerToFill(std::exchange(m_script, nullptr))) {
                scriptReply(*answer);
            }
        }
        if (m_buffer != nullptr) {
            if (auto* answer = AnswerToFill(std::exchange(m_buffer, nullptr))) {
                bufferReply(*answer);
            }
        }
    }

private:
    ScriptAnswer* m_script = nullptr;
    BufferAnswer* m_buffer = nullptr;
};

class EngineScriptsTest : public ::testing::Test {
protected:
    void TearDown() override { CEngineScripts::SetTimeoutForTesting(30s); }

    FakeBackend m_backend;
    // Declared after m_backend, so the backend it holds is built before it and destroyed after it.
    CEngineScripts m_scripts{m_backend};
};

TEST_F(EngineScriptsTest, RunsAPageScriptInThePageWorldWithoutItsValue) {
    EXPECT_TRUE(m_scripts.RunScript("newRecord(); // trailing"));
    ASSERT_EQ(m_backend.scripts.size(), 1U);
    // A newline ends the script before ';void 0;', so a trailing // comment cannot swallow the
    // addition, and the script's completion value becomes undefined.
    EXPECT_EQ(m_backend.scripts[0].first, "newRecord(); // trailing\n;void 0;");
    EXPECT_EQ(m_backend.scripts[0].second, ScriptWorld::Page);

    m_backend.scriptReply = [](ScriptAnswer& answer) { answer.ran = false; };
    // An answer that did not run, as when the script throws, makes RunScript false.
    EXPECT_FALSE(m_scripts.RunScript("throw 1;"));
}

TEST_F(EngineScriptsTest, WithoutADocumentNothingReachesTheEngine) {
    m_backend.hasDocument = false;
    BufferElementInfo element;
    std::string text = "kept";
    EXPECT_FALSE(m_scripts.RunScript("newRecord();"));
    EXPECT_EQ(m_scripts.LookupBufferElement(element), ElementLookupStatus::NoDocument);
    EXPECT_EQ(m_scripts.WriteBuffer("text"), BufferAccess::NoDocument);
    EXPECT_EQ(m_scripts.ReadBuffer(text), BufferAccess::NoDocument);
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(m_backend.scripts.empty());
    EXPECT_TRUE(m_backend.writes.empty());
    EXPECT_EQ(m_backend.reads, 0);
}

struct LookupCase {
    const char* name;
    bool ran;
    const char* answer;
    ElementLookupStatus status;
    bool isTextArea;
};

class LookupTest : public EngineScriptsTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupTest, TellsTheElementFromTheIsolatedWorldsAnswer) {
    const LookupCase& row = GetParam();
    // The fake answers as the isolated script would, with one letter; the cases map D to a text
    // area, T to another element and N to no element.
    m_backend.scriptReply = [&row](ScriptAnswer& answer) {
        answer.ran = row.ran;
        answer.answeredText = true;
        answer.text = row.answer;
    };
    BufferElementInfo element;
    // isTextArea starts opposite to the expected value, so a Found case proves the lookup wrote
    // it.
    element.isTextArea = !row.isTextArea;
    EXPECT_EQ(m_scripts.LookupBufferElement(element), row.status);
    if (row.status == ElementLookupStatus::Found) {
        EXPECT_EQ(element.isTextArea, row.isTextArea);
    }
    ASSERT_EQ(m_backend.scripts.size(), 1U);
    EXPECT_EQ(m_backend.scripts[0].first, buffer_protocol::LookupScript());
    EXPECT_EQ(m_backend.scripts[0].second, ScriptWorld::Isolated);
}

// Anything but exactly one known letter from a script that ran fails the lookup: no text, an
// unknown letter, two letters, or a script that did not run.
INSTANTIATE_TEST_SUITE_P(
    Answers, LookupTest,
    ::testing::Values(LookupCase{"TextArea", true, "D", ElementLookupStatus::Found, true},
                      LookupCase{"OtherElement", true, "T", ElementLookupStatus::Found, false},
                      LookupCase{"NoElement", true, "N", ElementLookupStatus::NotFound, false},
                      LookupCase{"Threw", false, "D", ElementLookupStatus::LookupFailed, false},
                      LookupCase{"NoAnswer", true, "", ElementLookupStatus::LookupFailed, false},
                      LookupCase{"Unknown", true, "Q", ElementLookupStatus::LookupFailed, false},
                      LookupCase{"TooLong", true, "DD", ElementLookupStatus::LookupFailed, false}),
    [](const auto& row) { return std::string(row.param.name); });

struct WriteCase {
    const char* name;
    std::string text;
    std::string sent;
};

class WriteTest : public EngineScriptsTest, public ::testing::WithParamInterface<WriteCase> {};

// The page receives what a script string argument would have carried.
TEST_P(WriteTest, SendsTheTextUpToItsFirstNulAsWellFormedUtf8) {
    // Per the cases, text after the first NUL is dropped and each malformed byte becomes U+FFFD,
    // even a lead byte cut short by the NUL.
    EXPECT_EQ(m_scripts.WriteBuffer(GetParam().text), BufferAccess::Done);
    ASSERT_EQ(m_backend.writes.size(), 1U);
    EXPECT_EQ(m_backend.writes[0], GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WriteTest,
    ::testing::Values(WriteCase{"Plain", "A-1 \u00e9\U0001F600", "A-1 \u00e9\U0001F600"},
                      WriteCase{"Empty", "", ""},
                      WriteCase{"EndsAtNul", std::string("ab\0cd", 5), "ab"},
                      WriteCase{"MalformedReplaced",
                                "a\xFF"
                                "b",
                                "a\uFFFD"
                                "b"},
                      WriteCase{"MalformedBeforeNul", std::string("\xC3\0\xA9", 3), "\uFFFD"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(EngineScriptsTest, ReportsTheStatusThePageProcessGave) {
    for (const BufferAccess status :
         {BufferAccess::Done, BufferAccess::NoDocument, BufferAccess::NoElement,
          BufferAccess::NotTextArea, BufferAccess::Failed}) {
        m_backend.bufferReply = [status](BufferAnswer& answer) {
            answer.status = status;
            answer.text = "value";
        };
        std::string text = "kept";
        EXPECT_EQ(m_scripts.WriteBuffer("x"), status);
        EXPECT_EQ(m_scripts.ReadBuffer(text), status);
        // Only a read that was done gives a text.
        EXPECT_EQ(text, status == BufferAccess::Done ? "value" : "kept");
    }
}

TEST_F(EngineScriptsTest, AHungPageFailsEveryCallWithinTheBoundAndLateAnswersAreDropped) {
    // 20 ms per call keeps four timed-out calls far under the 2 s check below.
    CEngineScripts::SetTimeoutForTesting(20ms);
    m_backend.answers = false;
    BufferElementInfo element;
    std::string text = "kept";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_scripts.RunScript("for(;;){}"));
    // Each late answer arrives after its call has given up; it must be freed unread, not taken by
    // the next call.
    m_backend.DeliverAnswers();
    EXPECT_EQ(m_scripts.LookupBufferElement(element), ElementLookupStatus::LookupFailed);
    m_backend.DeliverAnswers();
    EXPECT_EQ(m_scripts.WriteBuffer("text"), BufferAccess::Failed);
    m_backend.DeliverAnswers();
    EXPECT_EQ(m_scripts.ReadBuffer(text), BufferAccess::Failed);
    m_backend.DeliverAnswers();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(text, "kept");

    // Once the page answers again, so does the bridge.
    m_backend.answers = true;
    EXPECT_TRUE(m_scripts.RunScript("newRecord();"));
}

TEST(BufferProtocolTest, EveryStatusCrossesAsOneLetterAndBack) {
    for (const BufferAccess status :
         {BufferAccess::Done, BufferAccess::NoDocument, BufferAccess::NoElement,
          BufferAccess::NotTextArea, BufferAccess::Failed}) {
        EXPECT_EQ(buffer_protocol::StatusOfLetter(buffer_protocol::LetterOf(status)), status);
    }
    // Any letter that no status maps to, NUL included, gives Failed.
    EXPECT_EQ(buffer_protocol::StatusOfLetter('\0'), BufferAccess::Failed);
    EXPECT_EQ(buffer_protocol::StatusOfLetter('d'), BufferAccess::Failed);
}

TEST(BufferProtocolTest, NumericAnswersOfTheScripts) {
    // Only 0, 1 and 2 name a status; 3 and a fraction such as -0.5 give Failed.
    EXPECT_EQ(buffer_protocol::StatusOfNumber(2), BufferAccess::Done);
    EXPECT_EQ(buffer_protocol::StatusOfNumber(0), BufferAccess::NoElement);
    EXPECT_EQ(buffer_protocol::StatusOfNumber(1), BufferAccess::NotTextArea);
    EXPECT_EQ(buffer_protocol::StatusOfNumber(3), BufferAccess::Failed);
    EXPECT_EQ(buffer_protocol::StatusOfNumber(-0.5), BufferAccess::Failed);
}

}  // namespace
}  // namespace praxora
