/*
 * Checks CFormEngine over FakeEngineBackend, first as a bridge for scripts, buffer reads and
 * writes and bounded waits, then with a real CTolvView receiving its events. The rule tested
 * throughout is that an engine callback only queues work. The view handles that work on a later
 * turn of the fake's event loop, which RunEventLoopUntilIdle drives, and the backend lists any
 * primitive started inside a callback. A wait started inside a callback fails at once, and a set
 * stop flag ends every wait. The wait timeout and the print bounds are class-wide, so each fixture
 * restores them in TearDown.
 */
#include "host/form_engine_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/buffer_protocol.h"
#include "host/host_texts.h"
#include "host/print_commands.h"
#include "host/tolv_view.h"
#include "storage/paths.h"
#include "tests/support/fake_engine_backend.h"
#include "tests/support/fake_host_ui.h"
#include "tests/support/private_data_home.h"
#include "tests/support/test_platform.h"
#include "tests/unit/view_fixture.h"

namespace praxora::testing {
namespace {

using namespace std::chrono_literals;

class FormEngineTest : public ::testing::Test {
protected:
    // The engine timeout is shared, so a shortened one is restored after each test.
    void TearDown() override { CFormEngine::SetTimeoutForTesting(30s); }

    FakeEngineBackend m_backend;
    CFormEngine m_engine{m_backend};
};

TEST_F(FormEngineTest, RunsAPageScriptInThePageWorldWithoutItsValue) {
    EXPECT_TRUE(m_engine.RunScript("newRecord(); // trailing"));
    ASSERT_EQ(m_backend.scripts.size(), 1U);
    EXPECT_EQ(m_backend.scripts[0].first, "newRecord(); // trailing\n;void 0;");
    EXPECT_EQ(m_backend.scripts[0].second, ScriptWorld::Page);

    // This backend's replies also receive the script text; here only ran decides the result.
    m_backend.scriptReply = [](const std::string&, ScriptAnswer& answer) { answer.ran = false; };
    EXPECT_FALSE(m_engine.RunScript("throw 1;"));
}

TEST_F(FormEngineTest, WithoutADocumentNothingReachesTheEngine) {
    m_backend.hasDocument = false;
    std::string text = "kept";
    EXPECT_FALSE(m_engine.RunScript("newRecord();"));
    EXPECT_EQ(m_engine.WriteBuffer("text"), BufferAccess::NoDocument);
    EXPECT_EQ(m_engine.ReadBuffer(text), BufferAccess::NoDocument);
    EXPECT_EQ(text, "kept");
    // calls logs every primitive started, so empty means nothing was sent.
    EXPECT_TRUE(m_backend.calls.empty());
}

struct WriteCase {
    const char* name;
    std::string text;
    std::string sent;
};

// Names the case in gtest messages instead of dumping its strings.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteTest : public FormEngineTest, public ::testing::WithParamInterface<WriteCase> {};

// The page receives what a script string argument would have carried.
TEST_P(WriteTest, SendsTheTextUpToItsFirstNulAsWellFormedUtf8) {
    EXPECT_EQ(m_engine.WriteBuffer(GetParam().text), BufferAccess::Done);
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
    NamedCase());

TEST_F(FormEngineTest, ReportsTheStatusThePageProcessGave) {
    for (const BufferAccess status :
         {BufferAccess::Done, BufferAccess::NoDocument, BufferAccess::NoElement,
          BufferAccess::NotTextArea, BufferAccess::Failed}) {
        m_backend.bufferReply = [status](BufferAnswer& answer) {
            answer.status = status;
            answer.text = "value";
        };
        std::string text = "kept";
        EXPECT_EQ(m_engine.WriteBuffer("x"), status);
        EXPECT_EQ(m_engine.ReadBuffer(text), status);
        // Only a read that was done gives a text.
        EXPECT_EQ(text, status == BufferAccess::Done ? "value" : "kept");
    }
}

TEST_F(FormEngineTest, AHungPageFailsEveryCallWithinTheBoundAndLateAnswersAreDropped) {
    CFormEngine::SetTimeoutForTesting(20ms);
    m_backend.answers = false;
    std::string text = "kept";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_engine.RunScript("for(;;){}"));
    // LastWaitOutcome tells why the last call failed: here the bound passed.
    EXPECT_EQ(m_engine.LastWaitOutcome(), WaitOutcome::TimedOut);
    // Late answers are delivered between calls and must be dropped, not read by the next call.
    m_backend.DeliverAnswers();
    EXPECT_EQ(m_engine.WriteBuffer("text"), BufferAccess::Failed);
    m_backend.DeliverAnswers();
    EXPECT_EQ(m_engine.ReadBuffer(text), BufferAccess::Failed);
    m_backend.DeliverAnswers();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(text, "kept");

    // Once the page answers again, so does the bridge.
    m_backend.answers = true;
    EXPECT_TRUE(m_engine.RunScript("newRecord();"));
    EXPECT_EQ(m_engine.LastWaitOutcome(), WaitOutcome::Finished);
}

TEST_F(FormEngineTest, AStopEndsEveryWaitUnfinished) {
    bool stop = true;
    // With the stop flag set, every waiting call ends unfinished: scripts, PDF printing and plain
    // waits alike.
    m_engine.SetWaitStop(&stop);
    EXPECT_FALSE(m_engine.RunScript("newRecord();"));
    EXPECT_EQ(m_engine.LastWaitOutcome(), WaitOutcome::Stopped);
    EXPECT_FALSE(m_engine.PrintToPdf("/tmp/x.pdf"));
    const bool never = false;
    // Even a plain wait with a 1 s bound reports Stopped, not TimedOut.
    EXPECT_EQ(m_engine.WaitUntil(never, 1s), WaitOutcome::Stopped);
    // A null stop pointer lets waits run to their answer again.
    m_engine.SetWaitStop(nullptr);
    EXPECT_TRUE(m_engine.RunScript("newRecord();"));
}

TEST(BufferProtocolTest, EveryStatusCrossesAsOneLetterAndBack) {
    for (const BufferAccess status :
         {BufferAccess::Done, BufferAccess::NoDocument, BufferAccess::NoElement,
          BufferAccess::NotTextArea, BufferAccess::Failed}) {
        EXPECT_EQ(buffer_protocol::StatusOfLetter(buffer_protocol::LetterOf(status)), status);
    }
    EXPECT_EQ(buffer_protocol::StatusOfLetter('\0'), BufferAccess::Failed);
    EXPECT_EQ(buffer_protocol::StatusOfLetter('d'), BufferAccess::Failed);
}

// 0, 1 and 2 name NoElement, NotTextArea and Done; any other number, fractional or negative, gives
// Failed.
TEST(BufferProtocolTest, NumericAnswersOfTheScripts) {
    EXPECT_EQ(buffer_protocol::StatusOfNumber(2), BufferAccess::Done);
    EXPECT_EQ(buffer_protocol::StatusOfNumber(0), BufferAccess::NoElement);
    EXPECT_EQ(buffer_protocol::StatusOfNumber(1), BufferAccess::NotTextArea);
    EXPECT_EQ(buffer_protocol::StatusOfNumber(3), BufferAccess::Failed);
    EXPECT_EQ(buffer_protocol::StatusOfNumber(-0.5), BufferAccess::Failed);
}

// --- Engine events reach the view from the event loop, never inside the callback -------

// The real view over the real engine class, over a backend that records where each
// primitive ran. The fake page fills the buffer for the collect scripts.
class EngineEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every script runs and every buffer read returns the defaults JSON, so the collect
        // scripts find data without a real page.
        m_backend.scriptReply = [](const std::string&, ScriptAnswer& answer) { answer.ran = true; };
        m_backend.bufferReply = [](BufferAnswer& answer) {
            answer.status = BufferAccess::Done;
            answer.text = "{\"surgeon.name\":\"Dr. Ada\"}";
        };
        // A clinic defaults file is written in the private home before the page completes.
        std::filesystem::create_directories(m_home.Root() / "data" / "Corvane" / "Praxora");
        WriteBytes(m_home.Root() / "data" / "Corvane" / "Praxora" / "clinic-defaults.json",
                   "\xEF\xBB\xBF{\"surgeon.name\":\"Dr. Ada\"}");
        // The first page completion is handled and its calls cleared, so each test starts from a
        // loaded form with an empty log.
        m_backend.DocumentComplete(kFormPageUrl);
        m_backend.RunEventLoopUntilIdle();
        m_backend.calls.clear();
    }
    // Print bounds are shared; PrintEndTest shortens them, so they are put back here.
    void TearDown() override { PrintCommands::SetPrintBoundsForTesting(30min, 30s); }

    PrivateDataHome m_home;
    FakeEngineBackend m_backend;
    CFormEngine m_engine{m_backend};
    FakeHostUi m_ui;
    // Declared last, the view is built after the engine and UI it uses, with a recovery folder
    // inside the private home.
    CTolvView m_view{m_engine, m_ui,
                     CTolvView::Options{std::string(kExampleProgramPath),
                                        (m_home.Root() / "recovery").u8string()}};
};

struct EventCase {
    const char* name;
    // Delivers the event; root is a folder that holds a record, patient.tolv.
    std::function<void(FakeEngineBackend&, const std::filesystem::path& root)> deliver;
    // A primitive the event's handling must have started (proof it was handled).
    std::string handledBy;
};

void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class EngineEventTable : public EngineEventsTest,
                         public ::testing::WithParamInterface<EventCase> {};

TEST_P(EngineEventTable, IsHandledOnALaterTurnWithNoWaitInsideTheCallback) {
    // The record is written before delivery so the dropped-record case has a file to load.
    WriteBytes(m_home.Root() / "patient.tolv", "\xEF\xBB\xBF{\"format\":\"praxora-tolv-record\"}");
    GetParam().deliver(m_backend, m_home.Root());
    // Right after delivery the primitive must not have run, because the callback may only queue
    // work.
    EXPECT_EQ(m_backend.Count(GetParam().handledBy), 0U) << "handled inside the callback";
    m_backend.RunEventLoopUntilIdle();
    // Draining the loop must run it, or the event was lost.
    EXPECT_GT(m_backend.Count(GetParam().handledBy), 0U) << "never handled";
    // No primitive of any kind may have started inside a callback.
    EXPECT_EQ(m_backend.CallsInsideCallbacks(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Events, EngineEventTable,
    ::testing::Values(EventCase{"CommandLink",
                                [](FakeEngineBackend& backend, const std::filesystem::path&) {
                                    // A command link's script starts only on a later turn.
                                    EXPECT_TRUE(backend.Navigation("tolv:fake"));
                                },
                                "script:fillTestData();"},
                      EventCase{"CommandLinkInANewWindow",
                                [](FakeEngineBackend& backend, const std::filesystem::path&) {
                                    // A command link opened as a new window still runs its
                                    // command.
                                    backend.NewWindow("tolv:print");
                                },
                                "print"},
                      EventCase{"DroppedRecord",
                                [](FakeEngineBackend& backend, const std::filesystem::path& root) {
                                    // A dropped record arrives as a file URL built from its path
                                    // and is loaded by the record script.
                                    EXPECT_TRUE(backend.Navigation(
                                        FileUrlFromPath((root / "patient.tolv").u8string())));
                                },
                                std::string("script:") + kLoadRecord},
                      EventCase{"DocumentComplete",
                                [](FakeEngineBackend& backend, const std::filesystem::path&) {
                                    // Completing the page again runs the apply-defaults script.
                                    backend.DocumentComplete(kFormPageUrl);
                                },
                                std::string("script:") + kApplyDefaults},
                      EventCase{"ProcessEnded",
                                [](FakeEngineBackend& backend, const std::filesystem::path&) {
                                    // After the page process ends, the view navigates back to the
                                    // form page.
                                    backend.ProcessEnded();
                                },
                                "navigate " + kFormPageUrl},
                      // The packet is closed only once the print's end has been handled.
                      EventCase{"PrintFinished",
                                [](FakeEngineBackend& backend, const std::filesystem::path&) {
                                    backend.Navigation("tolv:print");
                                },
                                "script:closePrintPacket();"}),
    NamedCase());

// A view that broke the rule and waited inside a callback would get failures at once,
// not a hang: the engine refuses every wait there.
TEST_F(FormEngineTest, EveryWaitFailsAtOnceInsideACallback) {
    // A sink that breaks the rule by calling each waiting method from within OnBeforeNavigate.
    struct WaitingSink : IFormEngineEvents {
        CFormEngine* engine = nullptr;
        std::vector<bool> results;
        bool OnBeforeNavigate(const std::string&) override {
            std::string text;
            results.push_back(engine->RunScript("x();"));
            results.push_back(engine->WriteBuffer("x") == BufferAccess::Done);
            results.push_back(engine->ReadBuffer(text) == BufferAccess::Done);
            results.push_back(engine->PrintToPdf("/tmp/x.pdf"));
            return true;
        }
        void OnNavigationRefused(const std::string&) override {}
        void OnDocumentComplete(const std::string&) override {}
        void OnPageProcessEnded() override {}
        void OnPrintProgress(PrintProgress) override {}
    } sink;
    sink.engine = &m_engine;
    m_engine.SetEventSink(&sink);
    EXPECT_TRUE(m_backend.Navigation("tolv:save"));
    // All four calls fail at once, and none of them reaches the backend.
    EXPECT_EQ(sink.results, (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(m_backend.calls.empty());
}

TEST_F(EngineEventsTest, ANavigationIsDecidedAtOnceAndOnlyCommandLinksAndDropsAreRefused) {
    // An anchor in the form page, an outside address and an unknown command word in upper case all
    // start nothing, even after the loop drains.
    EXPECT_FALSE(m_backend.Navigation(kFormPageUrl + "#section-7"));
    EXPECT_TRUE(m_backend.Navigation("https://example.org/"));
    EXPECT_TRUE(m_backend.Navigation("TOLV:nothing"));
    m_backend.RunEventLoopUntilIdle();
    EXPECT_TRUE(m_backend.calls.empty()) << "nothing to do for them";
}

TEST_F(EngineEventsTest, AnEngineGoneBeforeItsEventsTurnDropsThem) {
    FakeEngineBackend backend;
    {
        CFormEngine engine(backend);
        engine.SetEventSink(&m_view);
        // The navigation is delivered, then the engine is destroyed with its event still queued.
        backend.Navigation("tolv:fake");
    }
    backend.RunEventLoopUntilIdle();  // the view is not reached through a dead engine
    // No script runs, so the queued event did not reach the view through the destroyed engine.
    EXPECT_EQ(backend.Count("script"), 0U);
}

// --- Print end events ---------------------------------------------------------------

struct PrintEndCase {
    const char* name;
    std::vector<PrintProgress> progress;  // what the engine tells, one per round
    bool barForSending;                   // "Sending to printer" shown
};

void PrintTo(const PrintEndCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintEndTest : public EngineEventsTest, public ::testing::WithParamInterface<PrintEndCase> {};

// The form comes back (the packet is closed) once the print has ended, however it ended;
// a print whose end never comes gives the form back at the bound.
TEST_P(PrintEndTest, TheFormComesBackWhenThePrintEnds) {
    // Both print bounds are cut to 50 ms, so the cases that never end finish well inside the 5 s
    // check.
    PrintCommands::SetPrintBoundsForTesting(50ms, 50ms);
    // Hands the case's progress sequence to the fake print dialog.
    m_backend.dialogProgress = GetParam().progress;
    std::vector<std::string> scripts;
    m_backend.scriptReply = [&](const std::string& script, ScriptAnswer& answer) {
        // Only each script's first line is kept, which is enough to recognise closePrintPacket.
        scripts.push_back(script.substr(0, script.find('\n')));
        answer.ran = true;
    };
    const auto start = std::chrono::steady_clock::now();
    // Print runs to its end within this call, and the elapsed time shows that no wait ran past the
    // bounds.
    m_view.Print();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // Exactly one print is started, whatever the case.
    ASSERT_EQ(m_backend.Count("print"), 1U);
    ASSERT_FALSE(scripts.empty());
    // Whatever the ending, the last script run closes the packet.
    EXPECT_EQ(scripts.back(), "closePrintPacket();");
    // The sending bar appears exactly in the cases where JobSent was reported.
    const bool sending = std::find(m_ui.busyMessages.begin(), m_ui.busyMessages.end(),
                                   texts::kSendingPrint) != m_ui.busyMessages.end();
    EXPECT_EQ(sending, GetParam().barForSending);
    // The busy indicator is hidden again once the print has ended.
    EXPECT_FALSE(m_ui.busyShown);
    EXPECT_TRUE(m_ui.errors.empty()) << "a print's own failure is not the host's to say";
    EXPECT_EQ(m_backend.CallsInsideCallbacks(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PrintEndTest,
    ::testing::Values(PrintEndCase{"Cancelled", {PrintProgress::Cancelled}, false},
                      PrintEndCase{"Sent", {PrintProgress::JobSent, PrintProgress::HandedOn}, true},
                      PrintEndCase{"Failed", {PrintProgress::JobSent, PrintProgress::Failed}, true},
                      PrintEndCase{"FailedBeforeSending", {PrintProgress::Failed}, false},
                      PrintEndCase{"SentButNeverEnds", {PrintProgress::JobSent}, true},
                      PrintEndCase{"DialogNeverCloses", {}, false}),
    NamedCase());

}  // namespace
}  // namespace praxora::testing
