// The record document through the fakes: every command, the recovery bar's buttons, a
// crash, a load nobody asked for and a close, from each state the form can be in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "storage/recovery_store.h"
#include "tests/unit/view_fixture.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
const std::string kBom = "\xEF\xBB\xBF";
constexpr const char* kLatest = "{\"typed\":\"latest\"}";

enum class Event { New, Open, Save, SaveAs, Restore, Discard, Crash, UnaskedLoad, Close };

const char* NameOf(RecordState state) {
    switch (state) {
        case RecordState::New:
            return "New";
        case RecordState::NewChanged:
            return "NewChanged";
        case RecordState::Saved:
            return "Saved";
        case RecordState::Modified:
            return "Modified";
    }
    return "";
}

const char* NameOf(Event event) {
    constexpr const char* names[] = {"New",     "Open",  "Save",        "SaveAs", "Restore",
                                     "Discard", "Crash", "UnaskedLoad", "Close"};
    return names[static_cast<int>(event)];
}

class RecordDocumentTest : public ViewFixture {
protected:
    fs::path Bound() const { return m_root / "bound.tolv"; }
    fs::path Other() const { return m_root / "other.tolv"; }
    fs::path Chosen() const { return m_root / "chosen.tolv"; }

    std::vector<fs::path> Copies() {
        m_view.WaitForRecoveryCopy();
        std::vector<fs::path> copies;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_root / "recovery", error)) {
            if (entry.path().extension() == ".recovery") {
                copies.push_back(entry.path());
            }
        }
        return copies;
    }
    bool SomeCopyHolds(const std::string& record) {
        const auto copies = Copies();
        return std::any_of(copies.begin(), copies.end(), [&](const fs::path& path) {
            RecoveryCopy copy;
            return RecoveryStore::Read(path.string(), copy) && copy.record == record;
        });
    }
    // The page reports a change; timers that are due run.
    void Type(const std::string& record) {
        m_pageRecord = record;
        EXPECT_TRUE(m_engine.DeliverNavigation("tolv:changed"));
    }
    void Open(const fs::path& path) {
        AnswerFile(path);
        m_view.OpenRecord();
        ASSERT_EQ(m_view.CurrentPath(), path.string());
    }
    void Crash() {
        m_view.OnPageProcessEnded();
        m_engine.sink->OnDocumentComplete(kFormPageUrl);
    }
};

class RecordStateTable : public RecordDocumentTest,
                         public ::testing::WithParamInterface<std::tuple<RecordState, Event>> {};

TEST_P(RecordStateTable, EveryEventFromEveryState) {
    const auto [state, event] = GetParam();
    WriteBytes(Bound(), kBom + "{\"bound\":1}");
    WriteBytes(Other(), kBom + "{\"other\":1}");
    // One copy already on offer: an earlier form, set aside by New.
    Type("{\"earlier\":1}");
    m_view.NewRecord();
    ASSERT_EQ(Copies().size(), 1u);

    const bool bound = state == RecordState::Saved || state == RecordState::Modified;
    const bool changed = state == RecordState::NewChanged || state == RecordState::Modified;
    if (bound) {
        Open(Bound());
    }
    if (changed) {
        // The first change is kept at once; the second waits for its interval, so only
        // what a command does before it replaces the form keeps it.
        Type("{\"typed\":\"first\"}");
        Type(kLatest);
    }
    ASSERT_EQ(m_view.Document().State(), state);
    m_ui.warnings.clear();

    RecordState expected = state;
    std::string expectedPath = bound ? Bound().string() : "";
    bool latestKept = changed;  // somewhere in the Recovery folder afterwards
    switch (event) {
        case Event::New:
            m_view.NewRecord();
            expected = RecordState::New;
            expectedPath.clear();
            break;
        case Event::Open:
            Open(Other());
            expected = RecordState::Saved;
            expectedPath = Other().string();
            break;
        case Event::Save:
        case Event::SaveAs:
            if (!bound || event == Event::SaveAs) {
                AnswerFile(Chosen());
                expectedPath = Chosen().string();
            }
            m_view.SaveRecord(event == Event::SaveAs);
            expected = RecordState::Saved;
            latestKept = false;  // saved: the copy is gone
            EXPECT_EQ(ReadBytes(expectedPath), kBom + m_pageRecord);
            break;
        case Event::Restore:
            m_engine.DeliverNavigation("tolv:recovery-restore");
            // The earlier form was new: restored, it is a new form with unsaved work.
            expected = RecordState::NewChanged;
            expectedPath.clear();
            break;
        case Event::Discard:
            m_engine.DeliverNavigation("tolv:recovery-discard");
            latestKept = false;  // the form stays; its copy is not due yet
            break;
        case Event::Crash:
        case Event::UnaskedLoad:
            if (event == Event::Crash) {
                Crash();
            } else {
                m_engine.sink->OnDocumentComplete(kFormPageUrl);
            }
            // Back bound to its record, as last saved; the unsaved work is offered as last
            // kept, and the message says that the last seconds may be lost.
            expected = bound ? RecordState::Saved : RecordState::New;
            latestKept = false;
            ASSERT_EQ(m_ui.warnings.size(), 1u);
            EXPECT_EQ(m_ui.warnings[0].find(Bound().filename().string()) != std::string::npos,
                      bound)
                << m_ui.warnings[0];
            break;
        case Event::Close: {
            bool destroyed = false;
            m_view.RequestClose([&] { destroyed = true; });
            EXPECT_TRUE(destroyed);
            break;
        }
    }
    EXPECT_EQ(NameOf(m_view.Document().State()), std::string(NameOf(expected)));
    EXPECT_EQ(m_view.CurrentPath(), expectedPath);
    EXPECT_EQ(SomeCopyHolds(kLatest), latestKept) << "the latest typing";
    EXPECT_TRUE(m_ui.errors.empty()) << m_ui.errors[0];
    if (changed && (event == Event::Crash || event == Event::UnaskedLoad)) {
        EXPECT_NE(m_ui.warnings[0].find("may be lost"), std::string::npos);
        EXPECT_TRUE(SomeCopyHolds("{\"typed\":\"first\"}")) << "what was kept is offered";
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, RecordStateTable,
    ::testing::Combine(::testing::Values(RecordState::New, RecordState::NewChanged,
                                         RecordState::Saved, RecordState::Modified),
                       ::testing::Values(Event::New, Event::Open, Event::Save, Event::SaveAs,
                                         Event::Restore, Event::Discard, Event::Crash,
                                         Event::UnaskedLoad, Event::Close)),
    [](const ::testing::TestParamInfo<std::tuple<RecordState, Event>>& row) {
        return std::string(NameOf(std::get<0>(row.param))) + "_" + NameOf(std::get<1>(row.param));
    });

TEST_F(RecordDocumentTest, TheFirstChangeAfterOpenIsKeptAtOnce) {
    WriteBytes(Bound(), kBom + "{\"bound\":1}");
    Open(Bound());
    Type("{\"typed a moment after Open\":1}");
    EXPECT_TRUE(m_ui.laterTasks.empty() ||
                std::none_of(m_ui.laterTasks.begin(), m_ui.laterTasks.end(),
                             [](const auto& task) { return task.first >= 1000; }))
        << "the first copy waited for a timer";
    EXPECT_TRUE(SomeCopyHolds("{\"typed a moment after Open\":1}"));

    // A crash right after keeps the binding and offers the typing.
    Crash();
    EXPECT_EQ(m_view.CurrentPath(), Bound().string());
    EXPECT_EQ(m_view.Document().State(), RecordState::Saved);
    ASSERT_EQ(m_ui.warnings.size(), 1u);
    EXPECT_NE(m_ui.warnings[0].find("Restore"), std::string::npos);
    m_engine.DeliverNavigation("tolv:recovery-restore");
    EXPECT_EQ(m_view.Document().State(), RecordState::Modified);
    EXPECT_EQ(m_view.CurrentPath(), Bound().string());
}

TEST_F(RecordDocumentTest, UnprotectedWorkIsSaidOnceInThePageAndRetried) {
    WriteBytes(Bound(), kBom + "{\"bound\":1}");
    Open(Bound());
    Type("{\"a\":1}");  // kept at once
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    // A folder took the copy's name: no later copy can be written there.
    const auto blockCopy = [&] {
        fs::remove_all(copies[0]);
        fs::create_directory(copies[0]);
    };
    blockCopy();
    m_engine.calls.clear();
    Type("{\"a\":2}");
    for (int round = 0; round < 4; ++round) {
        m_ui.RunLaterTasks();  // the copy's time, its failure seen, a new try, and so on
    }
    const auto notices = std::count_if(
        m_engine.calls.begin(), m_engine.calls.end(),
        [](const std::string& call) { return call.rfind("showProtectionNotice(", 0) == 0; });
    EXPECT_EQ(notices, 1) << "said once";
    EXPECT_TRUE(m_ui.errors.empty()) << "no box stops the typing";
    EXPECT_TRUE(m_ui.warnings.empty());

    // Room again: the next try writes the copy, and the notice goes.
    fs::remove(copies[0]);
    for (int round = 0; round < 3 && !SomeCopyHolds("{\"a\":2}"); ++round) {
        m_ui.RunLaterTasks();
    }
    EXPECT_TRUE(SomeCopyHolds("{\"a\":2}"));
    m_ui.RunLaterTasks();
    EXPECT_EQ(m_engine.calls.back(), "showProtectionNotice('');");

    // Blocked again before the next change is kept, and the page crashes.
    blockCopy();
    Type("{\"a\":3}");
    m_ui.RunLaterTasks();
    Crash();
    EXPECT_EQ(m_view.CurrentPath(), Bound().string());
    ASSERT_EQ(m_ui.warnings.size(), 1u);
    EXPECT_NE(m_ui.warnings[0].find("may be lost"), std::string::npos) << m_ui.warnings[0];
}

}  // namespace
}  // namespace praxora::testing
