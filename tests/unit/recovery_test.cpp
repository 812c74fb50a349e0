// Recovery copies through the fakes: written after a change, not without one; deleted by
// a Save; offered after New and at the next start; never another running program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/json_text.h"
#include "storage/recovery_store.h"
#include "storage/utf8_text_file.h"
#include "tests/unit/view_fixture.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
const std::string kBom = "\xEF\xBB\xBF";
constexpr const char* kOfferRecovery =
    "offerRecovery(document.getElementById('nativeBuffer').value);";

class RecoveryTest : public ViewFixture {
protected:
    fs::path RecoveryFolder() const { return m_root / "recovery"; }

    std::vector<fs::path> Copies() {
        m_view.WaitForRecoveryCopy();
        std::vector<fs::path> copies;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(RecoveryFolder(), error)) {
            if (entry.path().extension() == ".recovery") {
                copies.push_back(entry.path());
            }
        }
        return copies;
    }

    // The user types: the page reports it, and the copy's time comes.
    void Type(const std::string& record) {
        m_pageRecord = record;
        EXPECT_TRUE(m_engine.DeliverNavigation("tolv:changed"));
        m_ui.RunLaterTasks();
    }

    std::string OfferedText() const {
        // The buffer's text when the page was asked to show its bar.
        std::string offered;
        for (size_t i = 0; i < m_engine.calls.size(); ++i) {
            if (m_engine.calls[i] == kOfferRecovery && i > 0 &&
                m_engine.calls[i - 1].rfind("write:", 0) == 0) {
                offered = m_engine.calls[i - 1].substr(6);
            }
        }
        return offered;
    }

    int Count(const std::string& script) const {
        return static_cast<int>(
            std::count(m_engine.scripts.begin(), m_engine.scripts.end(), script));
    }

    // A copy an earlier program wrote before it ended; its path.
    std::string LeaveCopyOfAnEndedProgram(const RecoveryCopy& copy) {
        RecoveryStore earlier(RecoveryFolder().string());
        EXPECT_TRUE(earlier.Open());
        std::string path = earlier.NewCopyPath();
        EXPECT_TRUE(earlier.Write(path, copy));
        return path;
    }

    // The program started again with the same Recovery folder, its page loaded.
    struct NextStart {
        explicit NextStart(const fs::path& recovery)
            : view(engine, ui,
                   CTolvView::Options{std::string(kExampleProgramPath), recovery.u8string()}) {
            engine.sink->OnDocumentComplete(kFormPageUrl);
        }
        FakeFormEngine engine;
        FakeHostUi ui;
        CTolvView view;
    };
};

TEST_F(RecoveryTest, ACopyIsWrittenAfterAChangeAndNotWithoutOne) {
    m_ui.RunLaterTasks();
    EXPECT_TRUE(Copies().empty());
    EXPECT_TRUE(m_ui.laterTasks.empty()) << "no timer while nothing changed";

    Type("{\"typed\":1}");
    ASSERT_EQ(Copies().size(), 1u);
    RecoveryCopy copy;
    ASSERT_TRUE(RecoveryStore::Read(Copies()[0].string(), copy));
    EXPECT_EQ(copy.record, "{\"typed\":1}");
    EXPECT_EQ(copy.boundPath, "");
    EXPECT_GT(copy.changedAtMs, 0);

    // Reports that come while a copy is due ask for one timer, and an unchanged form is
    // never collected again.
    m_engine.DeliverNavigation("tolv:changed");
    m_engine.DeliverNavigation("tolv:changed");
    EXPECT_EQ(m_ui.laterTasks.size(), 1u);
    m_ui.RunLaterTasks();
    const int collects = Count(kCollectRecord);
    m_ui.RunLaterTasks();
    EXPECT_EQ(Count(kCollectRecord), collects);
    EXPECT_EQ(Copies().size(), 1u) << "one copy per form, rewritten";
}

TEST_F(RecoveryTest, ASaveDeletesTheCopyAndAFailedSaveKeepsIt) {
    Type("{\"typed\":1}");
    ASSERT_EQ(Copies().size(), 1u);
    fs::create_directory(m_root / "folder.tolv");
    AnswerFile(m_root / "folder.tolv");  // cannot be written
    m_view.SaveRecord(false);
    EXPECT_EQ(Copies().size(), 1u);
    AnswerFile(m_root / "saved.tolv");
    m_view.SaveRecord(false);
    EXPECT_TRUE(Copies().empty());
    EXPECT_FALSE(m_view.HasUnsavedChanges());
}

TEST_F(RecoveryTest, NewOffersTheReplacedFormAndRestoreBringsItBackBound) {
    const fs::path patient = m_root / "visit-0412.tolv";
    WriteBytes(patient, kBom + "{\"on disk\":1}");
    ASSERT_TRUE(m_view.OpenRecordFile(patient.string()));
    // Typed, then New before the copy's time came: the copy is brought up to date first.
    m_pageRecord = "{\"typed after open\":1}";
    m_engine.DeliverNavigation("tolv:changed");
    m_view.PostCommand(*CommandForWord("new"));
    EXPECT_EQ(m_view.CurrentPath(), "");
    const std::string offered = OfferedText();
    // The full path: a copy names exactly which file it belongs to.
    EXPECT_NE(offered.find("\"file\":" + JsonQuoted(patient.u8string())), std::string::npos)
        << offered;
    EXPECT_NE(offered.find("typed after open"), std::string::npos) << offered;

    m_engine.calls.clear();
    EXPECT_TRUE(m_engine.DeliverNavigation("tolv:recovery-restore"));
    ASSERT_NE(
        std::find(m_engine.calls.begin(), m_engine.calls.end(), "write:{\"typed after open\":1}"),
        m_engine.calls.end());
    EXPECT_EQ(Count(kLoadRecord), 2);
    EXPECT_EQ(m_view.CurrentPath(), patient.string());
    EXPECT_EQ(m_ui.titles.back(), "Praxora - visit-0412.tolv");
    EXPECT_TRUE(m_view.HasUnsavedChanges());
    EXPECT_EQ(Copies().size(), 1u) << "kept until the restored form is saved";
    // What the file held when the copy was made is unknown: the Save asks first.
    m_ui.changedFileAnswer = ChangedFileChoice::Overwrite;
    m_view.SaveRecord(false);
    EXPECT_EQ(m_ui.changedFileQuestions.size(), 1u);
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(ReadBytes(patient), kBom + m_pageRecord);
}

// Three patients' forms replaced one after the other: the bar says three were kept and
// names the two it offers after the first, by family and given name.
TEST_F(RecoveryTest, TheBarCountsEveryKeptCopyAndNamesTheOthers) {
    for (const char* patient : {"Adams", "Baker", "Clark"}) {
        Type(std::string(R"({"fields":{"applicant.familyName":")") + patient +
             R"(","applicant.givenName":"Kim"}})");
        m_view.PostCommand(*CommandForWord("new"));
    }
    const std::string offered = OfferedText();
    EXPECT_NE(offered.find("\"kept\":3"), std::string::npos) << offered;
    EXPECT_NE(offered.find(R"("family":"Baker","given":"Kim")"), std::string::npos) << offered;
    EXPECT_NE(offered.find(R"("family":"Adams","given":"Kim")"), std::string::npos) << offered;
    EXPECT_EQ(offered.find(R"("family":"Clark")"), std::string::npos) << "shown first, not listed";
    EXPECT_LT(offered.find("Baker"), offered.find("Adams")) << "newest first";
    EXPECT_EQ(Copies().size(), 3u);

    m_engine.calls.clear();
    EXPECT_TRUE(m_engine.DeliverNavigation("tolv:recovery-discard"));
    EXPECT_NE(OfferedText().find("\"kept\":2"), std::string::npos) << OfferedText();
}

struct DefaultsOnlyCase {
    const char* name;
    bool onlySurgeonDetails;    // what the page answers
    const char* savedDefaults;  // null: no defaults file
    bool kept;
};

class DefaultsOnlyTest : public RecoveryTest,
                         public ::testing::WithParamInterface<DefaultsOnlyCase> {};

// A form that differs from a new one only by the saved clinic defaults is not offered
// back after New; anything more is.
TEST_P(DefaultsOnlyTest, IsKeptOnlyWhenItHoldsMoreThanTheDefaults) {
    const DefaultsOnlyCase& param = GetParam();
    if (param.onlySurgeonDetails) {
        m_engine.failingScripts.clear();
    }
    if (param.savedDefaults != nullptr) {
        WriteDefaults(kBom + param.savedDefaults);
    }
    Type(m_pageDefaults);
    ASSERT_EQ(Copies().size(), 1u);
    m_view.PostCommand(*CommandForWord("new"));
    EXPECT_EQ(!OfferedText().empty(), param.kept) << OfferedText();
    EXPECT_EQ(Copies().size(), param.kept ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DefaultsOnlyTest,
    ::testing::Values(
        DefaultsOnlyCase{"OnlyTheSavedDefaults", true, "{\"surgeon.name\":\"Dr. Ada\"}", false},
        DefaultsOnlyCase{"DetailsOtherThanTheSaved", true, "{\"surgeon.name\":\"Dr. Bo\"}", true},
        DefaultsOnlyCase{"DetailsSavedNowhere", true, nullptr, true},
        DefaultsOnlyCase{"APatientsValues", false, "{\"surgeon.name\":\"Dr. Ada\"}", true}),
    NamedCase());

TEST_F(RecoveryTest, DiscardDeletesTheOfferedCopyOnceTheBarCloses) {
    Type("{\"typed\":1}");
    m_view.PostCommand(*CommandForWord("new"));
    ASSERT_FALSE(OfferedText().empty());
    m_engine.calls.clear();
    EXPECT_TRUE(m_engine.DeliverNavigation("tolv:recovery-discard"));
    EXPECT_EQ(OfferedText(), R"({"discarded":1})") << "the bar offers to take it back";
    EXPECT_EQ(Copies().size(), 1u);
    EXPECT_TRUE(m_engine.DeliverNavigation("tolv:recovery-close"));
    EXPECT_TRUE(Copies().empty());
}

// A double click on Discard throws away two patients' forms; Undo brings both back,
// the last discarded first, and nothing is deleted meanwhile.
TEST_F(RecoveryTest, DiscardIsUndoneUntilTheBarCloses) {
    for (const char* patient : {"Adams", "Baker"}) {
        Type(std::string(R"({"fields":{"applicant.familyName":")") + patient + R"("}})");
        m_view.PostCommand(*CommandForWord("new"));
    }
    m_engine.DeliverNavigation("tolv:recovery-discard");
    m_engine.DeliverNavigation("tolv:recovery-discard");
    EXPECT_EQ(Copies().size(), 2u);
    m_engine.calls.clear();
    m_engine.DeliverNavigation("tolv:recovery-undo");
    EXPECT_NE(OfferedText().find("Adams"), std::string::npos) << OfferedText();
    EXPECT_NE(OfferedText().find("\"discarded\":1"), std::string::npos) << OfferedText();
    m_engine.DeliverNavigation("tolv:recovery-undo");
    EXPECT_NE(OfferedText().find("Baker"), std::string::npos) << OfferedText();
    EXPECT_NE(OfferedText().find("\"discarded\":0"), std::string::npos);
    m_engine.DeliverNavigation("tolv:recovery-close");
    EXPECT_EQ(Copies().size(), 2u) << "nothing was discarded any more";
}

// A copy an earlier run left (or someone planted) names a file this window never opened:
// restored, it is bound to that file only when the user says so.
class RestoreOfAnUnknownFileTest : public RecoveryTest,
                                   public ::testing::WithParamInterface<bool> {};

TEST_P(RestoreOfAnUnknownFileTest, AsksBeforeBinding) {
    const bool bind = GetParam();
    const fs::path target = m_root / "someone-else.tolv";
    WriteBytes(target, kBom + "{\"not ours\":1}");
    LeaveCopyOfAnEndedProgram(RecoveryCopy{target.string(), 1765540000000, "{\"kept\":1}"});
    NextStart next(RecoveryFolder());
    next.ui.answerYes = bind;

    ASSERT_TRUE(next.engine.DeliverNavigation("tolv:recovery-restore"));

    ASSERT_EQ(next.ui.questions.size(), 1u);
    EXPECT_NE(next.ui.questions[0].find(target.string()), std::string::npos)
        << next.ui.questions[0];
    EXPECT_EQ(next.view.CurrentPath(), bind ? target.string() : "");
    EXPECT_TRUE(next.view.HasUnsavedChanges());
    EXPECT_EQ(ReadBytes(target), kBom + "{\"not ours\":1}");
}

INSTANTIATE_TEST_SUITE_P(Answers, RestoreOfAnUnknownFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "Bound" : "NotBound");
                         });

// A copy an earlier run left that cannot be read is offered for Discard, saying why,
// and deleted once discarded.
struct UnreadableCase {
    const char* name;
    std::string bytes;
    const char* reason;
};

class UnreadableCopyTest : public RecoveryTest,
                           public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableCopyTest, IsOfferedForDiscardWithWhy) {
    const std::string copyPath = LeaveCopyOfAnEndedProgram(RecoveryCopy{"/r/x.tolv", 1, "{}"});
    // Rewritten as the program writes files, so that it stays the user's own private file.
    ASSERT_TRUE(WriteUtf8TextFile(copyPath, GetParam().bytes));
    NextStart next(RecoveryFolder());
    const std::string offered = next.engine.buffer;
    EXPECT_NE(offered.find("\"unreadable\":\"" + std::string(GetParam().reason)), std::string::npos)
        << offered;
    const auto kept = Copies();
    ASSERT_EQ(kept.size(), 1u) << "not deleted unasked";

    next.engine.DeliverNavigation("tolv:recovery-discard");
    next.engine.DeliverNavigation("tolv:recovery-close");
    EXPECT_TRUE(Copies().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Copies, UnreadableCopyTest,
    ::testing::Values(UnreadableCase{"Damaged", "not a copy at all", "It is damaged."},
                      UnreadableCase{"TooLarge", std::string((17u << 20) - 3, 'x'),
                                     "It is 17 MiB"}),
    NamedCase());

struct StartCase {
    const char* name;
    bool ownerRuns;
    bool offered;
};

class RecoveryAtStartTest : public RecoveryTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(RecoveryAtStartTest, ACopyLeftByAnEndedProgramIsOfferedAtTheNextStart) {
    // An earlier program typed, then ended without a Save (exit, crash, kill).
    auto earlier = std::make_unique<RecoveryStore>(RecoveryFolder().string());
    ASSERT_TRUE(earlier->Open());
    const std::string copyPath = earlier->NewCopyPath();
    ASSERT_TRUE(
        earlier->Write(copyPath, RecoveryCopy{"/r/lan.tolv", 1765540000000, "{\"lan\":1}"}));
    if (!GetParam().ownerRuns) {
        earlier.reset();
    }

    NextStart next(RecoveryFolder());
    const auto& scripts = next.engine.scripts;
    const bool offered = std::find(scripts.begin(), scripts.end(), kOfferRecovery) != scripts.end();
    EXPECT_EQ(offered, GetParam().offered);
    if (offered) {
        EXPECT_EQ(next.engine.buffer,
                  "{\"discarded\":0,\"changed\":1765540000000,\"file\":\"/r/lan.tolv\",\"kept\":1,"
                  "\"others\":[],\"record\":\"{\\\"lan\\\":1}\"}");
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, RecoveryAtStartTest,
                         ::testing::Values(StartCase{"OwnerEnded", false, true},
                                           StartCase{"OwnerStillRuns", true, false}),
                         NamedCase());

TEST_F(RecoveryTest, ACrashOffersTheLastCopyOnceTheFormIsBack) {
    Type("{\"typed before the crash\":1}");
    m_view.OnPageProcessEnded();
    m_engine.sink->OnDocumentComplete(kFormPageUrl);
    ASSERT_EQ(m_ui.warnings.size(), 1u);
    EXPECT_NE(m_ui.warnings[0].find("Restore"), std::string::npos);
    EXPECT_NE(OfferedText().find("typed before the crash"), std::string::npos);
}

TEST_F(RecoveryTest, CloseBringsTheCopyUpToDate) {
    Type("{\"first\":1}");
    m_pageRecord = "{\"typed just before closing\":1}";
    m_engine.DeliverNavigation("tolv:changed");  // its timer has not fired yet
    bool destroyed = false;
    m_view.RequestClose([&] { destroyed = true; });
    EXPECT_TRUE(destroyed);
    ASSERT_EQ(Copies().size(), 1u);
    RecoveryCopy copy;
    ASSERT_TRUE(RecoveryStore::Read(Copies()[0].string(), copy));
    EXPECT_EQ(copy.record, m_pageRecord);
}

}  // namespace
}  // namespace praxora::testing
