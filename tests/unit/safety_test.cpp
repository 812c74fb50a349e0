// What keeps typed work out of the wrong record: a failed buffer write ends the operation,
// the view never leaves the form page, test data unbinds the form, defaults announce only
// what was applied, a crashed page is reloaded, and a close waits for the running operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/commands.h"
#include "storage/paths.h"
#include "tests/unit/view_fixture.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
// Files on disk begin with the UTF-8 byte order mark, so expected contents are built as this
// prefix plus the record text.
const std::string kBom = "\xEF\xBB\xBF";
// The toast the view shows only after defaults were really applied; counting it shows whether
// anything was announced.
constexpr const char* kDefaultsApplied = "showToast('Civil surgeon defaults applied.');";
// The script the view runs to ask whether the surgeon section holds anything; listing it in
// failingScripts makes the page report the section blank.
constexpr const char* kCheckSurgeon = "if(!hasPrefixValues('surgeon.'))throw new Error('empty');";

class SafetyTest : public ViewFixture {
protected:
    // Counts scripts by their exact text, so a reworded script reads as never run.
    int Count(const std::string& script) const {
        return static_cast<int>(
            std::count(m_engine.scripts.begin(), m_engine.scripts.end(), script));
    }
    // Leaves the view bound to a file holding the page's current record, then resets the fake UI
    // and both logs, so each test's counts and questions start from the bound state alone.
    void BindTo(const fs::path& path) {
        WriteBytes(path, kBom + m_pageRecord);
        ASSERT_TRUE(m_view.OpenRecordFile(path.string()));
        m_ui = FakeHostUi{};
        m_engine.scripts.clear();
        m_engine.calls.clear();
    }
};

// --- A failed buffer write ends the operation ---------------------------------------

struct WriteFailCase {
    const char* name;
    enum { Open, ApplyAnnounced, ApplySilent } operation;
    // An empty string means no error is expected; otherwise exactly this one error.
    const char* error;  // empty: none
};

class BufferWriteFailureTest : public SafetyTest,
                               public ::testing::WithParamInterface<WriteFailCase> {};

// The page would still hold patient A's text, and running load or apply on it would put A's record
// under B's name or mix defaults into it; each operation must stop at the failed write.
TEST_P(BufferWriteFailureTest, RunsNothingOnTheOldTextAndKeepsTheBinding) {
    const WriteFailCase& c = GetParam();
    BindTo(m_root / "patient-a.tolv");
    WriteBytes(m_root / "patient-b.tolv", kBom + "{\"b\":1}");
    WriteDefaults(kBom + m_pageDefaults);
    // The buffer still holds patient A's record from the last Save.
    m_engine.buffer = m_pageRecord;
    m_engine.bufferWriteFails = true;

    // Open reaches B through a file answer; the two apply cases differ only in whether a success
    // would be announced.
    switch (c.operation) {
        case WriteFailCase::Open:
            AnswerFile(m_root / "patient-b.tolv");
            m_view.OpenRecord();
            break;
        case WriteFailCase::ApplyAnnounced:
            m_view.ApplySurgeonDefaults(true);
            break;
        case WriteFailCase::ApplySilent:
            m_view.ApplySurgeonDefaults(false);
            break;
    }

    // Neither the load nor the apply script may run, and no success toast may appear.
    EXPECT_EQ(Count(kLoadRecord), 0);
    EXPECT_EQ(Count(kApplyDefaults), 0);
    EXPECT_EQ(Count(kRecordOpenedToast) + Count(kDefaultsApplied), 0);
    // The binding stays with A, so a later Save still goes to A's file.
    EXPECT_EQ(m_view.CurrentPath(), (m_root / "patient-a.tolv").string());
    // Only Open reports an error; both apply variants stop without one.
    if (std::string(c.error).empty()) {
        EXPECT_TRUE(m_ui.errors.empty());
    } else {
        EXPECT_EQ(m_ui.errors, std::vector<std::string>{c.error});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BufferWriteFailureTest,
    ::testing::Values(WriteFailCase{"Open", WriteFailCase::Open,
                                    "Could not open the selected patient record."},
                      WriteFailCase{"ApplyAnnounced", WriteFailCase::ApplyAnnounced, ""},
                      WriteFailCase{"ApplySilent", WriteFailCase::ApplySilent, ""}),
    NamedCase());

// --- Defaults: announced only when applied; a blank section asks first ----------------

TEST_F(SafetyTest, DefaultsThePageRefusesAreNotAnnounced) {
    WriteDefaults(kBom + m_pageRecord);  // a patient's record saved as the defaults
    // Fails the apply script as the page does when it rejects what was saved as defaults: the
    // script runs once, yet neither the success toast nor an error follows.
    m_engine.failingScripts.push_back(kApplyDefaults);
    m_view.ApplySurgeonDefaults(true);
    EXPECT_EQ(Count(kApplyDefaults), 1);
    EXPECT_EQ(Count(kDefaultsApplied), 0);
    EXPECT_TRUE(m_ui.errors.empty());
}

// Inputs first (saved defaults present, section blank, the user's answer), then the expected
// outcome: whether a question was asked and whether the defaults file was replaced.
struct BlankDefaultsCase {
    const char* name;
    bool defaultsExist;
    bool sectionBlank;
    bool answerYes;
    // Expected.
    bool asked;
    bool replaced;
};

class BlankDefaultsTest : public SafetyTest,
                          public ::testing::WithParamInterface<BlankDefaultsCase> {};

TEST_P(BlankDefaultsTest, ABlankSectionReplacesSavedDefaultsOnlyWhenTheUserAgrees) {
    const BlankDefaultsCase& c = GetParam();
    if (c.defaultsExist) {
        WriteDefaults(kBom + "earlier");
    }
    if (c.sectionBlank) {
        m_engine.failingScripts.push_back(kCheckSurgeon);
    }
    m_ui.answerYes = c.answerYes;
    m_view.SaveSurgeonDefaults();
    EXPECT_EQ(m_ui.questions.size(), c.asked ? 1u : 0u);
    // The file counts as replaced when it exists and no longer holds the earlier bytes; in the
    // first-save row no file existed, so existence alone decides.
    const bool replaced =
        fs::exists(DefaultsFile()) && ReadBytes(DefaultsFile()) != kBom + "earlier";
    EXPECT_EQ(replaced, c.replaced);
    EXPECT_EQ(Count("showToast('Civil surgeon defaults saved.');"), c.replaced ? 1 : 0);
    EXPECT_TRUE(m_ui.errors.empty());
}

// A filled section replaces without a question; a blank one asks only when saved defaults exist,
// keeping them on No and replacing them on Yes; a blank first save writes without asking.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlankDefaultsTest,
    ::testing::Values(BlankDefaultsCase{"FilledReplaces", true, false, false, false, true},
                      BlankDefaultsCase{"BlankAsksNoKeeps", true, true, false, true, false},
                      BlankDefaultsCase{"BlankAsksYesReplaces", true, true, true, true, true},
                      BlankDefaultsCase{"BlankFirstSaveAsksNothing", false, true, false, false,
                                        true}),
    NamedCase());

// --- Test data never lands in a patient's file ----------------------------------------

TEST_F(SafetyTest, FillTestDataUnbindsTheFormSoSaveAsksForAFile) {
    const fs::path patient = m_root / "patient.tolv";
    BindTo(patient);
    // The fake command fills the form with test data and drops the binding, so the title returns
    // to the bare program name.
    m_view.PostCommand(*CommandForWord("fake"));
    EXPECT_EQ(m_view.CurrentPath(), "");
    EXPECT_EQ(m_ui.titles, std::vector<std::string>{"Praxora"});
    m_pageRecord = "TESTPATIENT";
    // With TESTPATIENT on the page, Save must ask for a file rather than reuse patient.tolv.
    m_view.SaveRecord(false);
    EXPECT_EQ(m_ui.fileRequests.size(), 1u) << "Save asks for a file";
    // The file still holds exactly what BindTo wrote from the fixture's starting record.
    EXPECT_EQ(ReadBytes(patient),
              kBom + "{\"format\":\"praxora-tolv-record\",\"fields\":{\"name\":\"Zoë\"}}");
}

// --- Only the host loads the form page ------------------------------------------------

struct NavigationCase {
    const char* name;
    const char* url;  // {root}: the test folder's URL; {page}: the form page's folder's
    // Whether the view stops the engine's navigation.
    bool cancelled;
    // Whether the target is opened as a record and the form bound to it.
    bool opens;
};

class NavigationTest : public SafetyTest, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(NavigationTest, NothingLoadsAndADroppedRecordOpens) {
    const NavigationCase& c = GetParam();
    WriteBytes(m_root / "dropped.tolv", kBom + "{\"dropped\":1}");
    WriteBytes(m_root / "DROPPED.JSON", kBom + "{\"dropped\":2}");
    WriteBytes(m_root / "evil.html", "<script>location='tolv:save'</script>");
    std::string url = c.url;
    // Each mark is replaced at its first occurrence only, which suffices because each URL holds at
    // most one.
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"{root}", FileUrlFromPath(m_root.u8string())},
          std::pair<std::string, std::string>{"{page}", kExamplePageFolderUrl}}) {
        if (const size_t at = url.find(mark); at != std::string::npos) {
            url.replace(at, mark.size(), value);
        }
    }
    // DeliverNavigation returns whether the navigation was cancelled.
    EXPECT_EQ(m_engine.DeliverNavigation(url), c.cancelled);
    EXPECT_EQ(Count(kLoadRecord), c.opens ? 1 : 0);
    EXPECT_EQ(!m_view.CurrentPath().empty(), c.opens);
    // A dropped file opens directly, without a file dialog.
    EXPECT_TRUE(m_ui.fileRequests.empty());
}

// Only an anchor jump within the loaded form page proceeds; reloading the form page, with or
// without a query, is cancelled. Dropped .tolv and .json files are cancelled and opened instead,
// their extension matched in any case. A dropped HTML file, another page beside the form, a web
// URL, data and about:blank are cancelled and nothing opens.
INSTANTIATE_TEST_SUITE_P(
    Urls, NavigationTest,
    ::testing::Values(NavigationCase{"FormPage", "{page}tolv.html", true, false},
                      NavigationCase{"FormPageWithQuery", "{page}tolv.html?x=1", true, false},
                      NavigationCase{"FormPageAnchor", "{page}tolv.html#section-7", false, false},
                      NavigationCase{"DroppedRecord", "{root}/dropped.tolv", true, true},
                      NavigationCase{"DroppedJsonAnyCase", "{root}/DROPPED.JSON", true, true},
                      NavigationCase{"DroppedHtml", "{root}/evil.html", true, false},
                      NavigationCase{"OtherPageBesideTheForm", "{page}other.html", true, false},
                      NavigationCase{"Web", "https://example.org/", true, false},
                      NavigationCase{"Data", "data:text/html,<b>x</b>", true, false},
                      NavigationCase{"Blank", "about:blank", true, false}),
    NamedCase());

TEST_F(SafetyTest, CommandLinksCountOnlyWhileTheFormPageIsShown) {
    m_view.OnPageProcessEnded();  // the page is gone until it has loaded again
    // The link is swallowed without running; it stays so after another page in the same folder
    // completes, and only completion of the form page's own URL lets fake run.
    EXPECT_TRUE(m_engine.DeliverNavigation("tolv:fake"));
    m_engine.sink->OnDocumentComplete(std::string(kExamplePageFolderUrl) + "other.html");
    EXPECT_TRUE(m_engine.DeliverNavigation("tolv:fake"));
    EXPECT_EQ(Count("fillTestData();"), 0);
    m_engine.sink->OnDocumentComplete(kFormPageUrl);
    EXPECT_TRUE(m_engine.DeliverNavigation("tolv:fake"));
    EXPECT_EQ(Count("fillTestData();"), 1);
}

// --- A crashed page -------------------------------------------------------------------

TEST_F(SafetyTest, ACrashedPageIsReloadedUnboundAndHeldCommandsRunAfterTheNotice) {
    BindTo(m_root / "patient.tolv");
    m_view.OnPageProcessEnded();
    // The view navigates once to reload the form page and unbinds at once, before the reload
    // completes.
    EXPECT_EQ(m_engine.navigations.size(), 1u) << "the form page is loaded again";
    EXPECT_EQ(m_view.CurrentPath(), "") << "an empty form must not be saved over the record";
    // Save is held, neither run nor dropped, while the page is gone.
    m_view.PostCommand(*CommandForWord("save"));
    EXPECT_EQ(Count(kCollectRecord), 0) << "held while the page is gone";
    EXPECT_TRUE(m_ui.warnings.empty());

    // The warning appears only when the form page completes; after it the unchanged record is
    // reopened and the held Save runs.
    m_engine.sink->OnDocumentComplete(kFormPageUrl);
    ASSERT_EQ(m_ui.warnings.size(), 1u);
    EXPECT_EQ(m_ui.warnings[0].rfind("The form stopped working and had to be reloaded.", 0), 0u);
    // The record had no unsaved changes: it is simply opened again.
    EXPECT_EQ(m_view.CurrentPath(), (m_root / "patient.tolv").string());
    EXPECT_EQ(Count(kCollectRecord), 1) << "the held Save ran afterwards";
}

// --- Busy, closing and repeated commands ----------------------------------------------

TEST_F(SafetyTest, ACloseDuringAWaitDestroysOnlyAfterTheQueuedWorkAndDropsLaterCommands) {
    bool destroyed = false;
    bool destroyedDuringAScript = false;
    std::vector<std::string> order;
    bool delivered = false;
    // The hook runs inside every script the engine executes; its first call, during newRecord,
    // acts as the user doing more while the view is busy.
    m_engine.whileScriptRuns = [&](const std::string& script) {
        // Notes whether destruction had already happened when a later script started, which would
        // mean the view was torn down while queued work still ran.
        destroyedDuringAScript = destroyedDuringAScript || destroyed;
        order.push_back(script);
        if (!delivered) {
            delivered = true;
            m_view.PostCommand(*CommandForWord("preview"));  // queued before the close
            m_view.RequestClose([&] { destroyed = true; });
            m_view.PostCommand(*CommandForWord("fake"));  // after it: dropped
            EXPECT_FALSE(destroyed);
        }
    };
    m_view.PostCommand(*CommandForWord("new"));
    // The close completed once New and the queued Preview had finished.
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(destroyedDuringAScript);
    EXPECT_EQ(Count("newRecord();"), 1);
    EXPECT_EQ(Count(kPreparePrint), 1) << "queued before the close: still runs";
    EXPECT_EQ(Count("fillTestData();"), 0) << "asked for after the close";
    // After the close every command is dropped, so New runs no second time.
    m_view.PostCommand(*CommandForWord("new"));
    EXPECT_EQ(Count("newRecord();"), 1);
}

TEST_F(SafetyTest, ARepeatedCommandWaitsOnceAndDifferentOnesKeepTheirOrder) {
    bool delivered = false;
    // During the first script, five Print commands arrive as from a held Ctrl+P, then Fill test
    // data, then one more Print while the earlier one still waits.
    m_engine.whileScriptRuns = [&](const std::string&) {
        if (!delivered) {
            delivered = true;
            for (int i = 0; i < 5; ++i) {
                m_view.PostCommand(*CommandForWord("print"));  // a held Ctrl+P
            }
            m_view.PostCommand(*CommandForWord("fake"));
            m_view.PostCommand(*CommandForWord("print"));  // one is still waiting
        }
    };
    m_view.PostCommand(*CommandForWord("new"));
    // Print is a host call rather than a page script, so it is counted in calls; six requests
    // produce one.
    EXPECT_EQ(std::count(m_engine.calls.begin(), m_engine.calls.end(), "print"), 1);
    const auto print = std::find(m_engine.calls.begin(), m_engine.calls.end(), "print");
    const auto fill = std::find(m_engine.calls.begin(), m_engine.calls.end(), "fillTestData();");
    // The waiting Print keeps its place ahead of Fill test data rather than moving to where the
    // last request came.
    EXPECT_LT(print, fill);
}

}  // namespace
}  // namespace praxora::testing
