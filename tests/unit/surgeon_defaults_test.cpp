// Clinic defaults: saved from the page's surgeon fields, applied from the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit/view_fixture.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
// Every defaults file these tests write starts with kBom. The Present rows show it is removed
// before the page sees the JSON: the file holds kBom plus the JSON, but the engine logs only
// "write:" plus the JSON.
const std::string kBom = "\xEF\xBB\xBF";
// The exact script of the announcement; a case with announce false must never see it.
const char* const kDefaultsApplied = "showToast('Civil surgeon defaults applied.');";
const char* const kDefaultsSaved = "showToast('Civil surgeon defaults saved.');";
// Only the first line of the shown error is compared with this text.
const char* const kSaveFailed = "Could not save the Civil Surgeon defaults.";

using SurgeonDefaultsTest = ViewFixture;

// One apply row: the state of the defaults file before the call, whether the apply is announced,
// and the whole engine call log expected after it.
struct ApplyCase {
    const char* name;
    // Absent leaves no file, Folder puts a directory at the file's path, Oversized writes spaces,
    // Empty writes zero bytes, MarkOnly writes kBom alone and Present writes kBom plus one surgeon
    // field.
    enum { Absent, Folder, Oversized, Empty, MarkOnly, Present } file;
    bool announce;
    std::vector<std::string> calls;  // what reaches the page
};

// Prints only the row's name when gtest shows a failing parameter.
void PrintTo(const ApplyCase& c, std::ostream* os) {
    *os << c.name;
}

class ApplyDefaultsTest : public SurgeonDefaultsTest,
                          public ::testing::WithParamInterface<ApplyCase> {};

// The fixture's SetUp cleared the engine log, so m_engine.calls holds only what this one apply
// did. The error check shows that no row, not even an unreadable file, makes the view show an
// error.
TEST_P(ApplyDefaultsTest, AppliesWhatCanBeReadAndIsSilentOtherwise) {
    const ApplyCase& c = GetParam();
    switch (c.file) {
        case ApplyCase::Absent:
            break;
        case ApplyCase::Folder:
            fs::create_directories(DefaultsFile());
            break;
        case ApplyCase::Oversized:
            // 16 * 1024 * 1024 + 1 = 16,777,217 bytes, one past 16 MiB; the row expects no calls
            // at all, so a file of this size is not applied.
            WriteDefaults(std::string(16 * 1024 * 1024 + 1, ' '));
            break;
        case ApplyCase::Empty:
            WriteDefaults("");
            break;
        case ApplyCase::MarkOnly:
            WriteDefaults(kBom);
            break;
        case ApplyCase::Present:
            WriteDefaults(kBom + "{\"surgeon.name\":\"Dr. Ada\"}");
            break;
    }
    m_view.ApplySurgeonDefaults(c.announce);
    EXPECT_EQ(m_engine.calls, c.calls);
    EXPECT_TRUE(m_ui.errors.empty());
}

const std::string kApply = kApplyDefaults;
// Absent, Folder and Oversized give no calls even when announced. Empty and MarkOnly still write
// an empty buffer ("write:" with nothing after it) and run the apply script. For example, MarkOnly
// holds only kBom, which leaves nothing, so the log is "write:", then kApply, then the toast. The
// toast follows only when announce is true.
INSTANTIATE_TEST_SUITE_P(
    Files, ApplyDefaultsTest,
    ::testing::Values(
        ApplyCase{"AbsentAnnounced", ApplyCase::Absent, true, {}},
        ApplyCase{"FolderAnnounced", ApplyCase::Folder, true, {}},
        ApplyCase{"OversizedAnnounced", ApplyCase::Oversized, true, {}},
        ApplyCase{"EmptySilent", ApplyCase::Empty, false, {"write:", kApply}},
        ApplyCase{
            "MarkOnlyAnnounced", ApplyCase::MarkOnly, true, {"write:", kApply, kDefaultsApplied}},
        ApplyCase{"PresentSilent",
                  ApplyCase::Present,
                  false,
                  {"write:{\"surgeon.name\":\"Dr. Ada\"}", kApply}},
        ApplyCase{"PresentAnnounced",
                  ApplyCase::Present,
                  true,
                  {"write:{\"surgeon.name\":\"Dr. Ada\"}", kApply, kDefaultsApplied}}),
    NamedCase());

// The first save must create the data folder that was removed. The second save writes "{}" over
// the longer earlier JSON, and reading back exactly kBom + "{}" shows that nothing of the earlier
// bytes is left.
TEST_F(SurgeonDefaultsTest, SaveCreatesTheDataFolderAndReplacesTheFileWhole) {
    fs::remove_all(DataFolder());  // the page's first load looked for defaults there
    m_view.SaveSurgeonDefaults();
    EXPECT_EQ(ReadBytes(DefaultsFile()), kBom + m_pageDefaults);
    m_pageDefaults = "{}";
    m_view.SaveSurgeonDefaults();
    EXPECT_EQ(ReadBytes(DefaultsFile()), kBom + "{}");
    // The saved toast is the last script a successful save runs.
    EXPECT_EQ(m_engine.scripts.back(), kDefaultsSaved);
    EXPECT_TRUE(m_ui.errors.empty());
}

// One way a save can fail: the collect script throws, the buffer element is missing, or the file
// cannot be written.
struct SaveFault {
    const char* name;
    enum { CollectFails, BufferUnreadable, WriteFails } fault;
};

class SaveDefaultsFailureTest : public SurgeonDefaultsTest,
                                public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveDefaultsFailureTest, ShowsTheMessageAndKeepsTheEarlierDefaults) {
    // These earlier bytes must survive every failed save except WriteFails.
    WriteDefaults(kBom + "earlier");
    // The buffer still holds a patient's record from an earlier Save.
    m_engine.buffer = m_pageRecord;
    switch (GetParam().fault) {
        case SaveFault::CollectFails:
            // With the collect script failing, the buffer still holds the patient record set
            // above, so a save that went on anyway would write that record over the defaults; the
            // check at the end would catch this.
            m_engine.failingScripts.push_back(kCollectDefaults);
            break;
        case SaveFault::BufferUnreadable:
            m_engine.hasBufferElement = false;
            break;
        case SaveFault::WriteFails:
            // Replacing the file with a directory of the same name makes the write fail. The
            // earlier bytes are then gone because of the test itself, which is why the content
            // check skips this case.
            fs::remove(DefaultsFile());
            fs::create_directory(DefaultsFile());
            break;
    }
    m_view.SaveSurgeonDefaults();
    ASSERT_EQ(m_ui.errors.size(), 1u);
    // Only the text before the first '\n' is compared; anything after it is left free.
    EXPECT_EQ(m_ui.errors[0].substr(0, m_ui.errors[0].find('\n')), kSaveFailed);
    EXPECT_EQ(std::count(m_engine.scripts.begin(), m_engine.scripts.end(), kDefaultsSaved), 0);
    if (GetParam().fault != SaveFault::WriteFails) {
        EXPECT_EQ(ReadBytes(DefaultsFile()), kBom + "earlier");
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveDefaultsFailureTest,
                         ::testing::Values(SaveFault{"CollectFails", SaveFault::CollectFails},
                                           SaveFault{"BufferUnreadable",
                                                     SaveFault::BufferUnreadable},
                                           SaveFault{"WriteFails", SaveFault::WriteFails}),
                         NamedCase());

// Three completed documents: only the two form-page loads apply the defaults and reach the
// listener. At each listener call, the last engine call must already be the apply script, so the
// defaults come first. No applied toast appears, so these applies are silent.
TEST_F(SurgeonDefaultsTest, EveryCompletedDocumentAppliesThemSilentlyBeforeTheListener) {
    // A readable file is needed so that each apply actually writes and runs the apply script.
    WriteDefaults(kBom + m_pageDefaults);
    std::vector<std::string> seenByListener;
    m_view.SetDocumentCompleteListener([&](const std::string& url) {
        seenByListener.push_back(url);
        EXPECT_EQ(m_engine.calls.back(), kApplyDefaults) << "listener ran before the defaults";
    });
    // The form page, a reload of it, and a document that is not the form page.
    m_engine.sink->OnDocumentComplete("file:///opt/praxora/html/tolv.html");
    // The "#top" fragment still counts as the form page: it is the second of the two expected
    // applies.
    m_engine.sink->OnDocumentComplete("file:///opt/praxora/html/tolv.html#top");
    // A document that is not the form page neither applies the defaults nor reaches the listener,
    // which keeps both counts at 2.
    m_engine.sink->OnDocumentComplete("file:///opt/praxora/html/frame.html");
    EXPECT_EQ(std::count(m_engine.scripts.begin(), m_engine.scripts.end(), kApplyDefaults), 2);
    EXPECT_EQ(std::count(m_engine.scripts.begin(), m_engine.scripts.end(), kDefaultsApplied), 0);
    EXPECT_EQ(seenByListener.size(), 2u);
}

}  // namespace
}  // namespace praxora::testing
