// New, Open, Save and Save As with a fake page and fake dialogs: what reaches the
// page, the disk, the user and the title in each state.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "storage/file_cause.h"
#include "storage/utf8_text_file.h"
#include "tests/support/case_names.h"
#include "tests/unit/view_fixture.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
// The UTF-8 byte order mark; every record these tests expect on disk starts with it, so expected
// file contents are built as kBom plus the text.
const std::string kBom = "\xEF\xBB\xBF";

using RecordCommandsTest = ViewFixture;

// --- Save and Save As --------------------------------------------------------------

struct SaveCase {
    const char* name;
    // When true, the body opens this file through the Open command first, then resets the fake UI
    // and call log so only the save's effects are checked.
    bool bound;  // the form is bound to visit-0412.tolv before the command
    bool saveAs;
    // Only Confirm queues a file answer; Cancel and NoDialog queue none and differ only in the
    // row's dialogShown, so a dialog shown where none is expected behaves as a cancel and fails
    // the request count.
    enum { Confirm, Cancel, NoDialog } dialog;
    // Each value other than Fine arranges one failure in the body before the command runs: a
    // throwing collect script, an unreadable buffer, or a target that is a folder.
    enum { Fine, CollectFails, BufferUnreadable, WriteFails } fault;
    // Expected.
    bool dialogShown;
    // Compared with the shown message's first line only; a failed write adds more lines after it.
    const char* error;       // empty: none
    // Relative to the test's root folder; an empty name means the binding must stay what it was
    // before the command.
    const char* boundAfter;  // file name the form is bound to afterwards, empty: none
};

// Google Test prints parameters through this overload in failure output, so a failing row shows
// its name instead of the struct's bytes.
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveRecordTest : public RecordCommandsTest, public ::testing::WithParamInterface<SaveCase> {};

// One test body drives every row of the table below; the row alone decides what is arranged and
// what is expected.
TEST_P(SaveRecordTest, FollowsTheStateTable) {
    const SaveCase& c = GetParam();
    const fs::path bound = m_root / "visit-0412.tolv";
    const fs::path chosen = m_root / "chosen.tolv";
    // Written in every case, bound or not, so each row can check that a save which should not
    // touch it left these exact bytes.
    WriteBytes(bound, kBom + "earlier");
    if (c.bound) {
        AnswerFile(bound);
        m_view.OpenRecord();
        ASSERT_EQ(m_view.CurrentPath(), bound.string());
        // Replacing the fake UI drops the Open dialog's request and the title it set, so the
        // counts below see only the save.
        m_ui = FakeHostUi{};
        m_engine.calls.clear();
    }
    if (c.dialog == SaveCase::Confirm) {
        AnswerFile(chosen);
    }
    // A bound file made into a folder counts as replaced on disk: go ahead regardless.
    m_ui.changedFileAnswer = ChangedFileChoice::Overwrite;
    // Neither the earlier file's text nor m_pageRecord, so a save that wrote whatever the buffer
    // held after a failed collect would show up in the file checks.
    m_engine.buffer = "stale text from an earlier operation";
    if (c.fault == SaveCase::CollectFails) {
        m_engine.failingScripts.push_back(kCollectRecord);
    } else if (c.fault == SaveCase::BufferUnreadable) {
        m_engine.bufferIsTextArea = false;
    } else if (c.fault == SaveCase::WriteFails) {
        // Because the chosen name now exists, the replace question is asked and answered yes; the
        // write itself then fails on the folder.
        fs::create_directory(chosen);  // a folder cannot be replaced by a record
        m_ui.answerReplace = true;
        if (c.bound) {
            // The bound file becomes a folder too, so a bound save, which shows no dialog, also
            // fails at its write.
            fs::remove(bound);
            fs::create_directory(bound);
        }
    }
    // Empty for an unbound form, the bound path otherwise; rows that must change nothing compare
    // against it.
    const std::string pathBefore = m_view.CurrentPath();

    m_view.SaveRecord(c.saveAs);

    EXPECT_EQ(m_ui.fileRequests.size(), c.dialogShown ? 1u : 0u);
    // Only a name that is there already is asked about.
    EXPECT_EQ(m_ui.replaceQuestions.size(),
              c.dialog == SaveCase::Confirm && c.fault == SaveCase::WriteFails ? 1u : 0u);
    if (std::string(c.error).empty()) {
        EXPECT_TRUE(m_ui.errors.empty());
    } else {
        // The fixed text first; a failed write goes on to name the file and why.
        ASSERT_EQ(m_ui.errors.size(), 1u);
        // If the message has no line break, find gives npos and substr keeps the whole text.
        EXPECT_EQ(m_ui.errors[0].substr(0, m_ui.errors[0].find('\n')), c.error);
        if (c.fault == SaveCase::WriteFails) {
            // Both possible targets were made folders, so the message must name the one written to
            // and give the not-a-regular-file cause.
            EXPECT_NE(m_ui.errors[0].find((c.bound ? bound : chosen).string()), std::string::npos);
            EXPECT_NE(m_ui.errors[0].find(FileCauseSentence(FileCause::NotRegularFile)),
                      std::string::npos)
                << m_ui.errors[0];
        }
    }
    const std::string boundAfter = c.boundAfter;
    // Nothing bound afterwards: the path, the title and the saved notice must all be as they were.
    if (boundAfter.empty()) {
        EXPECT_EQ(m_view.CurrentPath(), pathBefore);
        EXPECT_TRUE(m_ui.titles.empty()) << "the title changed";
        EXPECT_EQ(std::count(m_engine.scripts.begin(), m_engine.scripts.end(), kRecordSavedToast),
                  0);
        // With WriteFails both paths are folders, so their bytes cannot be read; in the other rows
        // the earlier file keeps its bytes and the chosen name is never created.
        if (c.fault != SaveCase::WriteFails) {
            EXPECT_EQ(ReadBytes(bound), kBom + "earlier");
            EXPECT_FALSE(fs::exists(chosen));
        }
    } else {
        const fs::path target = m_root / boundAfter;
        EXPECT_EQ(m_view.CurrentPath(), target.string());
        // A successful save writes the mark followed by exactly what the page collected.
        EXPECT_EQ(ReadBytes(target), kBom + m_pageRecord);
        EXPECT_EQ(m_ui.titles, std::vector<std::string>{"Praxora - " + boundAfter});
        EXPECT_EQ(m_engine.scripts.back(), kRecordSavedToast);
        // Only Save As to the chosen name gets here with target different from bound; the earlier
        // file must then be left alone.
        if (target != bound) {
            EXPECT_EQ(ReadBytes(bound), kBom + "earlier") << "Save As changed the earlier file";
        }
    }
}

// The fixed first lines the table expects for a failed collect and a failed write.
const char* const kCollectFailed = "Could not collect the patient information from the form.";
const char* const kSaveFailed = "Could not save the patient record.";

// Reading a row: FailedWriteWhileBoundKeepsTheBinding opens visit-0412.tolv, replaces it with a
// folder, saves with no dialog, expects kSaveFailed, and with boundAfter empty the path must still
// be the bound one.
INSTANTIATE_TEST_SUITE_P(
    States, SaveRecordTest,
    ::testing::Values(SaveCase{"NewRecordAsksAndBinds", false, false, SaveCase::Confirm,
                               SaveCase::Fine, true, "", "chosen.tolv"},
                      SaveCase{"BoundRecordIsWrittenAgainWithoutDialog", true, false,
                               SaveCase::NoDialog, SaveCase::Fine, false, "", "visit-0412.tolv"},
                      SaveCase{"SaveAsWhileBoundAsksAndRebinds", true, true, SaveCase::Confirm,
                               SaveCase::Fine, true, "", "chosen.tolv"},
                      SaveCase{"CancelChangesNothing", false, false, SaveCase::Cancel,
                               SaveCase::Fine, true, "", ""},
                      SaveCase{"SaveAsCancelWhileBoundChangesNothing", true, true, SaveCase::Cancel,
                               SaveCase::Fine, true, "", ""},
                      SaveCase{"FailedCollectScriptNeverSavesTheStaleBuffer", true, false,
                               SaveCase::NoDialog, SaveCase::CollectFails, false, kCollectFailed,
                               ""},
                      SaveCase{"UnreadableBufferShowsNoDialog", false, false, SaveCase::NoDialog,
                               SaveCase::BufferUnreadable, false, kCollectFailed, ""},
                      SaveCase{"FailedWriteOfNewFileKeepsNoBinding", false, false,
                               SaveCase::Confirm, SaveCase::WriteFails, true, kSaveFailed, ""},
                      SaveCase{"FailedWriteWhileBoundKeepsTheBinding", true, false,
                               SaveCase::NoDialog, SaveCase::WriteFails, false, kSaveFailed, ""}),
    NamedCase());

// With an empty collection the save still succeeds and writes the three bytes of the mark alone,
// followed by the saved notice.
TEST_F(RecordCommandsTest, EmptyBufferSavesTheMarkAlone) {
    m_pageRecord.clear();
    AnswerFile(m_root / "empty.tolv");
    m_view.SaveRecord(false);
    EXPECT_EQ(ReadBytes(m_root / "empty.tolv"), kBom);
    EXPECT_EQ(m_engine.scripts.back(), kRecordSavedToast);
}

// --- What the save dialog proposes, and replacing a file --------------------------------

// A record as the page collects it.
std::string PageRecord(const std::string& family, const std::string& given,
                       const std::string& born) {
    return R"({"format": "praxora-tolv-record", "version": 1, "fields": {)"
           R"("applicant.familyName": ")" +
           family + R"(", "applicant.givenName": ")" + given + R"(", "applicant.dateOfBirth": ")" +
           born + R"("}})";
}

struct ProposalCase {
    const char* name;
    // The record text the fake page collects for this row; it need not be valid JSON.
    std::string record;                   // what the page collects
    std::vector<std::string> inPatients;  // files already in the Patients folder
    // The exact name the save dialog must propose, extension included.
    const char* proposed;
};

class ProposedNameTest : public RecordCommandsTest,
                         public ::testing::WithParamInterface<ProposalCase> {};

// No file answer is queued, so the dialog ends cancelled and the test checks only what was
// proposed and that files already there keep their bytes.
TEST_P(ProposedNameTest, NamesANewRecordAfterItsPatientNeverAfterAFileThere) {
    const ProposalCase& c = GetParam();
    m_pageRecord = c.record;
    fs::create_directories(PatientsFolder());
    for (const std::string& name : c.inPatients) {
        WriteBytes(PatientsFolder() / name, kBom + "earlier");
    }
    m_view.SaveRecord(false);  // and the dialog is cancelled
    ASSERT_EQ(m_ui.fileRequests.size(), 1u);
    const FileDialogRequest& request = m_ui.fileRequests[0];
    EXPECT_EQ(request.kind, FileDialogRequest::Kind::Save);
    // A new record's dialog starts in the Patients folder and offers that folder among its places.
    EXPECT_EQ(request.initialFolder, PatientsFolder().string());
    EXPECT_EQ(request.proposedName, c.proposed);
    EXPECT_EQ(request.places, std::vector<std::string>{PatientsFolder().string()});
    // Two filters in this order: the .tolv record type first, then JSON.
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].description, "Tolv Patient Record (*.tolv)");
    EXPECT_EQ(request.filters[0].patterns, "*.tolv");
    EXPECT_EQ(request.filters[1].description, "JSON Files (*.json)");
    EXPECT_EQ(request.filters[1].patterns, "*.json");
    for (const std::string& name : c.inPatients) {
        EXPECT_EQ(ReadBytes(PatientsFolder() / name), kBom + "earlier") << name;
    }
}

// Shared by the rows below; it yields the base name Garcia-Maria-1988-03-14.
const std::string kGarciaRecord = PageRecord("Garcia", "Maria", "1988-03-14");

// Worked example: Garcia, Maria, 1988-03-14 gives Garcia-Maria-1988-03-14.tolv; with that file
// present the proposal becomes (2), and with (2) present too it becomes (3); a .json of the same
// name or another birth date does not count.
INSTANTIATE_TEST_SUITE_P(
    Folders, ProposedNameTest,
    ::testing::Values(
        ProposalCase{"AfterThePatient", kGarciaRecord, {}, "Garcia-Maria-1988-03-14.tolv"},
        ProposalCase{"TakenNameGetsANumber",
                     kGarciaRecord,
                     {"Garcia-Maria-1988-03-14.tolv"},
                     "Garcia-Maria-1988-03-14 (2).tolv"},
        ProposalCase{"SeriesGoesOn",
                     kGarciaRecord,
                     {"Garcia-Maria-1988-03-14.tolv", "Garcia-Maria-1988-03-14 (2).tolv"},
                     "Garcia-Maria-1988-03-14 (3).tolv"},
        ProposalCase{"OtherPatientsFilesDoNotCount",
                     kGarciaRecord,
                     {"Garcia-Maria-1990-01-01.tolv", "Garcia-Maria-1988-03-14.json"},
                     "Garcia-Maria-1988-03-14.tolv"},
        ProposalCase{"Nobody", PageRecord("", "", ""), {}, "Tolv-Patient.tolv"},
        // Every new record once had this one name, and Return replaced the last one.
        ProposalCase{"NobodyAfterNobody",
                     PageRecord("", "", "1988-03-14"),
                     {"Tolv-Patient.tolv"},
                     "Tolv-Patient (2).tolv"},
        ProposalCase{"OddCharacters",
                     PageRecord("O'Brien/Smith", " Ana  Sofia ", "1990-04-15"),
                     {},
                     "O'BrienSmith-Ana-Sofia-1990-04-15.tolv"},
        ProposalCase{"EscapedCharacters",
                     PageRecord("M\\u00fcller", "Zo\\u00eb", ""),
                     {},
                     "Müller-Zoë.tolv"},
        ProposalCase{"EmptyCollection", "", {}, "Tolv-Patient.tolv"}),
    NamedCase());

// Even with Garcia's record on the page, Save As of an open record proposes that record's own name
// in its own folder, and the Patients folder still appears among the places.
TEST_F(RecordCommandsTest, SaveAsProposesTheOpenRecordsOwnNameAndFolder) {
    const fs::path folder = m_root / "Clinic Records";
    fs::create_directories(folder);
    const fs::path bound = folder / "visit-0412.tolv";
    WriteBytes(bound, kBom + "earlier");
    AnswerFile(bound);
    m_view.OpenRecord();
    m_pageRecord = kGarciaRecord;
    // Dropping the Open dialog's request makes the Save As request the first one recorded.
    m_ui = FakeHostUi{};

    m_view.SaveRecord(true);

    ASSERT_EQ(m_ui.fileRequests.size(), 1u);
    EXPECT_EQ(m_ui.fileRequests[0].initialFolder, folder.string());
    EXPECT_EQ(m_ui.fileRequests[0].proposedName, "visit-0412.tolv");
    EXPECT_EQ(m_ui.fileRequests[0].places, std::vector<std::string>{PatientsFolder().string()});
    // No answer is queued for Save As, so the dialog is cancelled and the open file keeps its
    // bytes.
    EXPECT_EQ(ReadBytes(bound), kBom + "earlier");
}

// A record on a stick that was pulled: the dialog starts where a new record's would.
TEST_F(RecordCommandsTest, SaveAsOfARecordWhoseFolderIsGoneProposesAsForANewOne) {
    const fs::path stick = m_root / "stick";
    fs::create_directories(stick);
    WriteBytes(stick / "visit-0412.tolv", kBom + "earlier");
    AnswerFile(stick / "visit-0412.tolv");
    m_view.OpenRecord();
    // The whole folder goes, not just the file, so the dialog cannot start in the record's folder.
    fs::remove_all(stick);
    m_pageRecord = kGarciaRecord;
    m_ui = FakeHostUi{};

    m_view.SaveRecord(true);

    ASSERT_EQ(m_ui.fileRequests.size(), 1u);
    EXPECT_EQ(m_ui.fileRequests[0].initialFolder, PatientsFolder().string());
    // The proposal falls back to the name derived from the page's record, as for a new one.
    EXPECT_EQ(m_ui.fileRequests[0].proposedName, "Garcia-Maria-1988-03-14.tolv");
}

struct ReplaceCase {
    const char* name;
    // The bytes written under the Garcia name before the save; it may be any text.
    std::string existing;  // what the file the user chose holds
    // Joined to the Patients folder as the dialog's answer; it may lack the extension.
    const char* typed;     // the name chosen in the dialog, in the Patients folder
    bool replace;          // the answer to the question
    // Written as the question words it, given name first and birth date as month/day/year.
    const char* whose;     // the patient the question names; empty: none
};

class ReplaceFileTest : public RecordCommandsTest,
                        public ::testing::WithParamInterface<ReplaceCase> {};

// The page holds Nguyen's record while the chosen file holds Garcia's, so a question naming Garcia
// can only have read the existing file.
TEST_P(ReplaceFileTest, AsksNamingWhoseRecordTheFileHolds) {
    const ReplaceCase& c = GetParam();
    const fs::path existing = PatientsFolder() / "Garcia-Maria-1988-03-14.tolv";
    fs::create_directories(PatientsFolder());
    WriteBytes(existing, c.existing);
    m_pageRecord = PageRecord("Nguyen", "Thi", "1975-07-02");
    AnswerFile(PatientsFolder() / c.typed);
    m_ui.answerReplace = c.replace;

    m_view.SaveRecord(false);

    ASSERT_EQ(m_ui.replaceQuestions.size(), 1u);
    const std::string& question = m_ui.replaceQuestions[0];
    // rfind with position 0 matches only at the start, so this checks the question begins with the
    // file name.
    EXPECT_EQ(question.rfind("Garcia-Maria-1988-03-14.tolv already exists.", 0), 0u) << question;
    EXPECT_NE(question.find(existing.string()), std::string::npos) << question;
    const std::string whose = c.whose;
    if (whose.empty()) {
        EXPECT_EQ(question.find("holds"), std::string::npos) << question;
    } else {
        EXPECT_NE(question.find("It holds the record of " + whose + "."), std::string::npos)
            << question;
    }
    EXPECT_TRUE(m_ui.errors.empty());
    // Replacing writes the page's record over the file, binds the form to it, and needs no second
    // dialog.
    if (c.replace) {
        EXPECT_EQ(ReadBytes(existing), kBom + m_pageRecord);
        EXPECT_EQ(m_view.CurrentPath(), existing.string());
        EXPECT_EQ(m_ui.fileRequests.size(), 1u);
        return;
    }
    // Declined: the file keeps its bytes, nothing is bound and the saved notice is not shown.
    EXPECT_EQ(ReadBytes(existing), c.existing);
    EXPECT_EQ(m_view.CurrentPath(), "");
    EXPECT_EQ(std::count(m_engine.scripts.begin(), m_engine.scripts.end(), kRecordSavedToast), 0);
    // Back to the dialog, at the name that was chosen (then cancelled).
    ASSERT_EQ(m_ui.fileRequests.size(), 2u);
    // The second request returns to the Patients folder with the chosen name; no answer is queued
    // for it, so it ends cancelled.
    EXPECT_EQ(m_ui.fileRequests[1].initialFolder, PatientsFolder().string());
    EXPECT_EQ(m_ui.fileRequests[1].proposedName, "Garcia-Maria-1988-03-14.tolv");
}

// A readable Garcia record with its mark, as the question reads it to name the patient.
const std::string kGarciaFile = kBom + PageRecord("Garcia", "Maria", "1988-03-14");

// From 1988-03-14 and Maria Garcia the question says Maria Garcia, born 03/14/1988; a file that is
// no record, a record without names, or a file over the size limit gets only its file name.
INSTANTIATE_TEST_SUITE_P(
    Files, ReplaceFileTest,
    ::testing::Values(ReplaceCase{"CancelKeepsTheFile", kGarciaFile, "Garcia-Maria-1988-03-14.tolv",
                                  false, "Maria Garcia, born 03/14/1988"},
                      ReplaceCase{"ReplaceWritesIt", kGarciaFile, "Garcia-Maria-1988-03-14.tolv",
                                  true, "Maria Garcia, born 03/14/1988"},
                      // The extension the command adds makes the name that is asked about.
                      ReplaceCase{"TypedWithoutExtension", kGarciaFile, "Garcia-Maria-1988-03-14",
                                  false, "Maria Garcia, born 03/14/1988"},
                      ReplaceCase{"NotARecordNamesTheFileOnly", "shopping list",
                                  "Garcia-Maria-1988-03-14.tolv", false, ""},
                      ReplaceCase{"RecordWithoutNamesNamesTheFileOnly",
                                  kBom + PageRecord("", "", "1988-03-14"),
                                  "Garcia-Maria-1988-03-14.tolv", false, ""},
                      // Read no further than any record: beyond that, the file alone.
                      ReplaceCase{"OversizedFileNamesTheFileOnly",
                                  kBom + PageRecord("Garcia", "Maria", "1988-03-14") +
                                      std::string(kMaxUtf8TextFileSize, ' '),
                                  "Garcia-Maria-1988-03-14.tolv", false, ""}),
    NamedCase());

// No answer is queued, so the Open dialog is cancelled and only its places are checked.
TEST_F(RecordCommandsTest, OpenDialogOffersThePatientsFolderAmongItsPlaces) {
    m_view.OpenRecord();
    ASSERT_EQ(m_ui.fileRequests.size(), 1u);
    EXPECT_EQ(m_ui.fileRequests[0].places, std::vector<std::string>{PatientsFolder().string()});
}

struct ExtensionCase {
    const char* typed;
    // Zero-based index into the save dialog's filters: 0 is the .tolv filter, 1 the JSON one.
    size_t filterIndex;
    const char* saved;
};

class SavedNameTest : public RecordCommandsTest,
                      public ::testing::WithParamInterface<ExtensionCase> {};

// The answer carries the selected filter's index as well as the path; the saved file must exist
// under the expected name and be bound.
TEST_P(SavedNameTest, TypedNameWithoutExtensionGetsTheSelectedFiltersOne) {
    AnswerFile(m_root / GetParam().typed, GetParam().filterIndex);
    m_view.SaveRecord(false);
    EXPECT_EQ(m_view.CurrentPath(), (m_root / GetParam().saved).string());
    EXPECT_TRUE(fs::exists(m_root / GetParam().saved));
}

// A name without extension takes the selected filter's one: visit with filter 1 becomes
// visit.json; a typed extension is kept whatever the filter, so visit.txt stays .txt.
INSTANTIATE_TEST_SUITE_P(Names, SavedNameTest,
                         ::testing::Values(ExtensionCase{"visit", 0, "visit.tolv"},
                                           ExtensionCase{"visit", 1, "visit.json"},
                                           ExtensionCase{"visit.json", 0, "visit.json"},
                                           ExtensionCase{"visit.txt", 1, "visit.txt"}),
                         [](const ::testing::TestParamInfo<ExtensionCase>& row) {
                             // The rows have no name field and share typed names, so each name is
                             // built from the typed text and the filter index.
                             return CaseName(row.index, std::string(row.param.typed) + " filter " +
                                                            std::to_string(row.param.filterIndex));
                         });

// --- Changed on disk since it was read -----------------------------------------------

struct ChangedCase {
    const char* name;
    // What another workstation does to the bound file between Open and Save.
    enum { Untouched, Changed, Replaced, Deleted, LinkedToAnother } onDisk;
    ChangedFileChoice answer;
    // Expected.
    bool asked;
    // ours is the page's record with its mark, theirs is the bytes found on disk before the save,
    // nothing is no file at the path.
    const char* boundFileHolds;  // "ours", "theirs" or "nothing"
    // Whether mine.tolv, the answer queued for a Save As, is created.
    bool savedElsewhere;
};

class ChangedOnDiskTest : public RecordCommandsTest,
                          public ::testing::WithParamInterface<ChangedCase> {};

// Each row changes the opened file in one way, answers the question with one choice, and checks
// what ends up at the bound path and at mine.tolv.
TEST_P(ChangedOnDiskTest, ASaveOverAFileChangedElsewhereAsksFirst) {
    const ChangedCase& c = GetParam();
    const fs::path bound = m_root / "shared.tolv";
    WriteBytes(bound, kBom + "as opened");
    AnswerFile(bound);
    m_view.OpenRecord();
    ASSERT_EQ(m_view.CurrentPath(), bound.string());
    // Another workstation meanwhile.
    switch (c.onDisk) {
        case ChangedCase::Untouched:
            break;
        case ChangedCase::Changed:
            // Appending keeps the same file but changes its bytes.
            std::ofstream(bound, std::ios::app) << " and edited elsewhere";
            break;
        case ChangedCase::Replaced:
            WriteBytes(m_root / "theirs.tmp", kBom + "theirs");
            // Renaming over the path puts a different file there with new contents, which must
            // count as a change too.
            fs::rename(m_root / "theirs.tmp", bound);
            break;
        case ChangedCase::Deleted:
            fs::remove(bound);
            break;
        case ChangedCase::LinkedToAnother:
            WriteBytes(m_root / "another-patient.tolv", kBom + "another patient");
            fs::remove(bound);
            try {
                // Creating a symbolic link can throw where the user may not make links; the case
                // is then skipped, not failed.
                fs::create_symlink(m_root / "another-patient.tolv", bound);
            } catch (const fs::filesystem_error&) {
                GTEST_SKIP() << "this system makes no symbolic links for this user";
            }
            break;
    }
    // What another workstation left, or empty when the file was deleted, so theirs can be checked
    // against it.
    const std::string before = fs::exists(bound) ? ReadBytes(bound) : "";
    m_ui.changedFileAnswer = c.answer;
    const fs::path elsewhere = m_root / "mine.tolv";
    // Used only if a Save As dialog is shown; otherwise the queued answer is left unused and
    // mine.tolv never appears.
    AnswerFile(elsewhere);

    m_view.SaveRecord(false);

    EXPECT_EQ(m_ui.changedFileQuestions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_NE(m_ui.changedFileQuestions[0].find("shared.tolv"), std::string::npos);
    }
    if (c.onDisk == ChangedCase::LinkedToAnother) {
        // Named as a link, with the file it leads to.
        EXPECT_NE(m_ui.changedFileQuestions[0].find("link to another file"), std::string::npos);
        // The question shows the link's target path after an arrow, so the user sees which file a
        // save would overwrite.
        EXPECT_NE(
            m_ui.changedFileQuestions[0].find("-> " + (m_root / "another-patient.tolv").string()),
            std::string::npos)
            << m_ui.changedFileQuestions[0];
    }
    const std::string holds = c.boundFileHolds;
    if (holds == "ours") {
        // Overwrite, or an untouched file, writes the mark and the page's record over whatever was
        // there.
        EXPECT_EQ(ReadBytes(bound), kBom + m_pageRecord);
    } else if (holds == "theirs") {
        EXPECT_EQ(ReadBytes(bound), before);
    } else {
        EXPECT_FALSE(fs::exists(bound));
    }
    EXPECT_EQ(fs::exists(elsewhere), c.savedElsewhere);
    EXPECT_TRUE(m_ui.errors.empty());
    // Reload reads the file into the form without its mark, keeps the binding and counts the form
    // as saved.
    if (c.answer == ChangedFileChoice::Reload) {
        // The form shows the file as it is now, still bound to it.
        EXPECT_EQ(m_engine.buffer, before.substr(kBom.size()));
        EXPECT_EQ(m_view.CurrentPath(), bound.string());
        EXPECT_EQ(m_view.Document().State(), RecordState::Saved);
    }
}

TEST_F(RecordCommandsTest, AReloadKeepsTheFormsChangesAsACopyFirst) {
    const fs::path bound = m_root / "shared.tolv";
    WriteBytes(bound, kBom + "as opened");
    AnswerFile(bound);
    m_view.OpenRecord();
    // The change notice marks the form as edited, so these typed values are what a reload would
    // otherwise lose.
    m_pageRecord = "{\"typed here\":1}";
    m_engine.DeliverNavigation("tolv:changed");
    std::ofstream(bound, std::ios::app) << " and edited elsewhere";
    m_ui.changedFileAnswer = ChangedFileChoice::Reload;

    m_view.SaveRecord(false);

    EXPECT_EQ(ReadBytes(bound), kBom + "as opened and edited elsewhere");
    EXPECT_EQ(m_view.Document().State(), RecordState::Saved);
    // The folder is scanned only after this returns, so the check does not depend on when the copy
    // is written.
    m_view.WaitForRecoveryCopy();
    bool kept = false;
    // Any file under recovery holding the typed text counts; the copy's name is not checked.
    for (const auto& entry : fs::directory_iterator(m_root / "recovery")) {
        kept = kept || ReadBytes(entry.path()).find("typed here") != std::string::npos;
    }
    EXPECT_TRUE(kept) << "the form's changes were dropped";
}

// --- Every failed save offers Save As; a record too large to open again is not written --

TEST_F(RecordCommandsTest, AFailedSaveOffersSaveAsAndTheFormGoesThere) {
    const fs::path blocked = m_root / "blocked.tolv";
    fs::create_directory(blocked);  // a folder cannot be replaced by a record
    const fs::path elsewhere = m_root / "elsewhere.tolv";
    // Answers are taken in order: the first picks the blocked name, the second serves the Save As
    // offered after the write fails.
    AnswerFile(blocked);
    AnswerFile(elsewhere);
    // The blocked name already exists, so the replace question comes first and is answered yes,
    // leading to the failed write.
    m_ui.answerReplace = true;
    m_ui.answerSaveAs = true;

    m_view.SaveRecord(false);

    // Exactly one Save As offer, whose target then holds the record and becomes the bound path.
    EXPECT_EQ(m_ui.saveAsOffers, 1);
    EXPECT_NE(m_ui.errors[0].find(FileCauseSentence(FileCause::NotRegularFile)), std::string::npos);
    EXPECT_EQ(ReadBytes(elsewhere), kBom + m_pageRecord);
    EXPECT_EQ(m_view.CurrentPath(), elsewhere.string());
}

TEST_F(RecordCommandsTest, ARecordTooLargeToOpenAgainIsNotSaved) {
    const fs::path target = m_root / "large.tolv";
    AnswerFile(target);
    // Worked numbers: the limit minus 2 bytes plus the 3-byte mark is one byte over the limit, so
    // the save is refused before any dialog.
    m_pageRecord = std::string(kMaxUtf8TextFileSize - 2, 'x');

    m_view.SaveRecord(false);

    ASSERT_EQ(m_ui.errors.size(), 1u);
    EXPECT_NE(m_ui.errors[0].find("16 MiB"), std::string::npos);
    EXPECT_TRUE(m_ui.fileRequests.empty()) << "nothing to choose a file for";
    EXPECT_FALSE(fs::exists(target));

    // One byte less fits with its mark, and is written.
    m_pageRecord.pop_back();
    m_ui.errors.clear();
    m_view.SaveRecord(false);
    EXPECT_TRUE(m_ui.errors.empty());
    EXPECT_EQ(fs::file_size(target), kMaxUtf8TextFileSize);
}

TEST_F(RecordCommandsTest, OpenRemovesWhatAKilledSaveLeftBesideTheRecord) {
    const fs::path record = m_root / "visit.tolv";
    WriteBytes(record, kBom + "{}");
    // A whole copy of a record, named as a save names its temporary, that no save holds.
    const fs::path leftover = m_root / ".praxora-Ab3dE9";
    WriteBytes(leftover, kBom + "{\"another patient\":1}");
    // Its time is set two minutes back, so the case covers a leftover that is not brand new.
    fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::minutes(2));

    ASSERT_TRUE(m_view.OpenRecordFile(record.string()));
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(record));
}

TEST_F(RecordCommandsTest, AReadOnlyRecordIsNamedSoAtOpen) {
    const fs::path record = m_root / "locked.tolv";
    WriteBytes(record, kBom + "{}");
    // Read permission only, for owner and group, so the record can be opened but not written.
    fs::permissions(record, fs::perms::owner_read | fs::perms::group_read);
    AnswerFile(record);

    m_view.OpenRecord();

    EXPECT_EQ(m_view.CurrentPath(), record.string());
    EXPECT_TRUE(m_view.Document().IsReadOnly());
    ASSERT_EQ(m_ui.warnings.size(), 1u);
    EXPECT_NE(m_ui.warnings[0].find("locked.tolv is open read-only"), std::string::npos);
    EXPECT_NE(m_ui.warnings[0].find("Save As"), std::string::npos);
    // The title marks the state as well as the warning, and it stays until the form is saved
    // elsewhere.
    EXPECT_EQ(m_ui.titles.back(), "Praxora - locked.tolv (read-only)");

    // Saved elsewhere, the form is an ordinary record again.
    AnswerFile(m_root / "copy.tolv");
    // Save As to a writable file clears the read-only state and drops the mark from the title.
    m_view.SaveRecord(true);
    EXPECT_FALSE(m_view.Document().IsReadOnly());
    EXPECT_EQ(m_ui.titles.back(), "Praxora - copy.tolv");
}

// Untouched never asks, so its Cancel answer is not used; ReplacedSaveAsKeepsTheirs asks, leaves
// the replaced file as found and saves to mine.tolv instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedOnDiskTest,
    ::testing::Values(ChangedCase{"UntouchedSavesWithoutAsking", ChangedCase::Untouched,
                                  ChangedFileChoice::Cancel, false, "ours", false},
                      ChangedCase{"ChangedCancelKeepsTheirs", ChangedCase::Changed,
                                  ChangedFileChoice::Cancel, true, "theirs", false},
                      ChangedCase{"ChangedOverwrite", ChangedCase::Changed,
                                  ChangedFileChoice::Overwrite, true, "ours", false},
                      ChangedCase{"ReplacedSaveAsKeepsTheirs", ChangedCase::Replaced,
                                  ChangedFileChoice::SaveAs, true, "theirs", true},
                      ChangedCase{"DeletedCancelCreatesNothing", ChangedCase::Deleted,
                                  ChangedFileChoice::Cancel, true, "nothing", false},
                      ChangedCase{"DeletedOverwriteWritesItAgain", ChangedCase::Deleted,
                                  ChangedFileChoice::Overwrite, true, "ours", false},
                      ChangedCase{"ChangedReloadShowsTheirs", ChangedCase::Changed,
                                  ChangedFileChoice::Reload, true, "theirs", false},
                      ChangedCase{"LinkedToAnotherCancelKeepsThatFile",
                                  ChangedCase::LinkedToAnother, ChangedFileChoice::Cancel, true,
                                  "theirs", false}),
    NamedCase());

// The first save asks for a name and binds; the next two write that bound file, and the program's
// own writes must not count as a change made elsewhere.
TEST_F(RecordCommandsTest, OursAfterASaveIsNotAChangeOnDisk) {
    const fs::path file = m_root / "own.tolv";
    AnswerFile(file);
    m_view.SaveRecord(false);
    m_view.SaveRecord(false);
    m_view.SaveRecord(false);
    EXPECT_TRUE(m_ui.changedFileQuestions.empty());
    EXPECT_TRUE(m_ui.errors.empty());
}

// --- The other workstation is named at Open ----------------------------------------

struct LockCase {
    const char* name;
    // None writes no lock file; OtherWorkstation writes a well-formed one; Unreadable and Stale
    // write text that is not a lock, Stale also dated back.
    enum { None, OtherWorkstation, Unreadable, Stale } lock;
    bool answerYes;
    // Expected.
    bool asked;
    bool opens;
};

class OpenLockedRecordTest : public RecordCommandsTest,
                             public ::testing::WithParamInterface<LockCase> {};

TEST_P(OpenLockedRecordTest, SaysWhoHasItOpenAndOpensOnlyIfTheUserWants) {
    const LockCase& c = GetParam();
    const fs::path record = m_root / "Garcia-Maria-1988-03-14.tolv";
    // The lock is a hidden file beside the record, named after it with a .lock suffix.
    const fs::path lock = m_root / ".Garcia-Maria-1988-03-14.tolv.lock";
    WriteBytes(record, kBom + "{}");
    // Milliseconds since the Unix epoch, the unit of the lock's since line.
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    if (c.lock == LockCase::OtherWorkstation) {
        // A lock taken a minute ago by user nurse on host reception-2; the question must name
        // both.
        WriteBytes(lock, "praxora-record-lock 1\nuser nurse\nhost reception-2\npid 4242\nsince " +
                             std::to_string(nowMs - 60000) + "\n");
    } else if (c.lock == LockCase::Unreadable || c.lock == LockCase::Stale) {
        WriteBytes(lock, "not a lock file");
    }
    if (c.lock == LockCase::Stale) {
        // Thirteen hours old, so the unreadable lock is ignored instead of asked about.
        fs::last_write_time(lock, fs::file_time_type::clock::now() - std::chrono::hours(13));
    }
    m_ui.answerYes = c.answerYes;

    const bool opened = m_view.OpenRecordFile(record.string());

    EXPECT_EQ(opened, c.opens);
    ASSERT_EQ(m_ui.questions.size(), c.asked ? 1u : 0u);
    if (c.lock == LockCase::OtherWorkstation) {
        EXPECT_NE(m_ui.questions[0].find("open in Praxora by nurse on reception-2 since"),
                  std::string::npos)
            << m_ui.questions[0];
    }
    // Opened, the lock beside it is ours, and New takes it away.
    EXPECT_EQ(fs::exists(lock), opened || c.lock != LockCase::None);
    if (opened) {
        // The lock written on open holds a pid line but none of the record's text.
        EXPECT_NE(ReadBytes(lock).find("pid "), std::string::npos);
        EXPECT_EQ(ReadBytes(lock).find("{}"), std::string::npos) << "no record text";
        // New releases the record, and its lock goes with it.
        m_view.NewRecord();
        EXPECT_FALSE(fs::exists(lock));
    }
}

// An unreadable lock still asks, and answering no leaves the record unopened; only the stale one
// opens without a question.
INSTANTIATE_TEST_SUITE_P(
    Locks, OpenLockedRecordTest,
    ::testing::Values(LockCase{"NoneOpensWithoutAsking", LockCase::None, false, false, true},
                      LockCase{"OtherWorkstationNo", LockCase::OtherWorkstation, false, true,
                               false},
                      LockCase{"OtherWorkstationYes", LockCase::OtherWorkstation, true, true, true},
                      LockCase{"UnreadableAsks", LockCase::Unreadable, false, true, false},
                      LockCase{"StaleIsIgnored", LockCase::Stale, false, false, true}),
    NamedCase());

// --- Open --------------------------------------------------------------------------

struct OpenCase {
    const char* name;
    // What the chosen path is: nothing chosen, nothing there, a folder, an oversized file, text
    // the page refuses, or a record under .tolv or .json.
    enum { Cancel, Missing, Folder, Oversized, PageRefuses, Record, JsonRecord } file;
    bool opens;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenRecordTest : public RecordCommandsTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenRecordTest, BindsOnlyWhatWasReadAndLoaded) {
    const OpenCase& c = GetParam();
    // The defaults file exists, so the test can show that opening never applies it.
    WriteDefaults(kBom + m_pageDefaults);
    const fs::path earlier = m_root / "earlier.tolv";
    WriteBytes(earlier, kBom + "earlier");
    AnswerFile(earlier);
    // A first successful open binds earlier.tolv; a failed second open must leave that binding.
    m_view.OpenRecord();
    m_ui = FakeHostUi{};
    m_engine.calls.clear();
    m_engine.scripts.clear();

    // JsonRecord differs from Record only in the .json extension.
    fs::path file = m_root / (c.file == OpenCase::JsonRecord ? "visit.json" : "visit-0412.tolv");
    switch (c.file) {
        case OpenCase::Cancel:
        case OpenCase::Missing:
            break;
        case OpenCase::Folder:
            fs::create_directory(file);
            break;
        case OpenCase::Oversized:
            // One byte over 16 MiB, over the size a record may have.
            WriteBytes(file, std::string(16 * 1024 * 1024 + 1, 'x'));
            break;
        case OpenCase::PageRefuses:
            WriteBytes(file, kBom + "not a record");
            // The file reads fine but the page's load script fails, so only this case reaches the
            // page.
            m_engine.failingScripts.push_back(kLoadRecord);
            break;
        case OpenCase::Record:
        case OpenCase::JsonRecord:
            WriteBytes(file, kBom + "{\"name\":\"Zoë\"}");
            break;
    }
    // No answer for Cancel, so the dialog returns nothing.
    if (c.file != OpenCase::Cancel) {
        AnswerFile(file);
    }

    m_view.OpenRecord();

    ASSERT_EQ(m_ui.fileRequests.size(), 1u);
    const FileDialogRequest& request = m_ui.fileRequests[0];
    EXPECT_EQ(request.kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(request.initialFolder, PatientsFolder().string());
    EXPECT_EQ(request.proposedName, "");
    ASSERT_EQ(request.filters.size(), 2u);
    // The first filter shows both record types at once, the second every file.
    EXPECT_EQ(request.filters[0].patterns, "*.tolv;*.json");
    EXPECT_EQ(request.filters[1].description, "All Files (*.*)");
    // Opening never applies the defaults.
    EXPECT_EQ(std::count(m_engine.scripts.begin(), m_engine.scripts.end(), kApplyDefaults), 0);

    if (c.opens) {
        EXPECT_TRUE(m_ui.errors.empty());
        EXPECT_EQ(m_view.CurrentPath(), file.string());
        EXPECT_EQ(m_ui.titles, std::vector<std::string>{"Praxora - " + file.filename().string()});
        // The text goes to the page without its mark, non-ASCII bytes unchanged, then the load
        // script runs, then the opened notice.
        EXPECT_EQ(m_engine.calls, (std::vector<std::string>{"write:{\"name\":\"Zoë\"}", kLoadRecord,
                                                            kRecordOpenedToast}));
    } else {
        EXPECT_EQ(m_view.CurrentPath(), earlier.string());
        EXPECT_TRUE(m_ui.titles.empty());
        EXPECT_EQ(std::count(m_engine.scripts.begin(), m_engine.scripts.end(), kRecordOpenedToast),
                  0);
        const bool refusedByPage = c.file == OpenCase::PageRefuses;
        EXPECT_EQ(m_ui.errors.size(), c.file == OpenCase::Cancel ? 0u : 1u);
        if (!m_ui.errors.empty()) {
            // The fixed text, the file, and why: the user can tell a wrong pick from a
            // damaged record.
            std::string cause;
            switch (c.file) {
                case OpenCase::Missing:
                    cause = FileCauseSentence(FileCause::Missing);
                    break;
                case OpenCase::Folder:
                    cause = FileCauseSentence(FileCause::NotRegularFile);
                    break;
                case OpenCase::Oversized:
                    cause = FileCauseSentence(FileCause::TooLarge);
                    break;
                default:
                    cause = "It is not a patient record that this version of Praxora can read.";
            }
            // The message is the fixed text, a blank line, the full path, then the cause sentence.
            EXPECT_EQ(m_ui.errors[0], "Could not open the selected patient record.\n\n" +
                                          file.string() + "\n" + cause);
        }
        // The form is touched only when the file could be read.
        EXPECT_EQ(!m_engine.calls.empty(), refusedByPage);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, OpenRecordTest,
                         ::testing::Values(OpenCase{"Cancel", OpenCase::Cancel, false},
                                           OpenCase{"Missing", OpenCase::Missing, false},
                                           OpenCase{"Folder", OpenCase::Folder, false},
                                           OpenCase{"Oversized", OpenCase::Oversized, false},
                                           OpenCase{"PageRefusesTheText", OpenCase::PageRefuses,
                                                    false},
                                           OpenCase{"Record", OpenCase::Record, true},
                                           OpenCase{"JsonRecord", OpenCase::JsonRecord, true}),
                         NamedCase());

struct RefusalCase {
    const char* name;
    std::string fileText;
    // With a value, the load script returns normally leaving this text in the buffer; without one,
    // the script fails before writing.
    std::optional<std::string> pageLeaves;  // none: the page throws before writing anything
    // The text after the path; it always starts with kCannotRead.
    std::string cause;                      // the message's last line
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedRecordTest : public RecordCommandsTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedRecordTest, TheMessageEndsWithWhyThePageRefusedTheRecord) {
    const RefusalCase& c = GetParam();
    const fs::path file = m_root / "visit-0412.tolv";
    WriteBytes(file, kBom + c.fileText);
    // refusingScripts pairs the script with what it leaves in the buffer; failingScripts makes it
    // fail outright.
    if (c.pageLeaves) {
        m_engine.refusingScripts.emplace_back(kLoadRecord, *c.pageLeaves);
    } else {
        m_engine.failingScripts.push_back(kLoadRecord);
    }
    AnswerFile(file);

    m_view.OpenRecord();

    ASSERT_EQ(m_ui.errors.size(), 1u);
    EXPECT_EQ(m_ui.errors[0],
              "Could not open the selected patient record.\n\n" + file.string() + "\n" + c.cause);
    // A refused record binds nothing, and no opened notice is shown.
    EXPECT_EQ(m_view.CurrentPath(), "");
    EXPECT_EQ(std::count(m_engine.scripts.begin(), m_engine.scripts.end(), kRecordOpenedToast), 0);
}

const std::string kCannotRead = "It is not a patient record that this version of Praxora can read.";
const std::string kNewer =
    "The record was written by a newer version of the program (format version 2; this one "
    "reads up to 1).";

// A reason counts only after the refused: mark; its first line is appended after a space, and no
// mark or a mark alone leaves kCannotRead by itself.
INSTANTIATE_TEST_SUITE_P(
    Reasons, RefusedRecordTest,
    ::testing::Values(RefusalCase{"ReasonAfterTheMark", "{\"version\":2}", "refused:" + kNewer,
                                  kCannotRead + " " + kNewer},
                      RefusalCase{"OnlyItsFirstLine", "{}",
                                  "refused:Nested too deep.\nSecond line\r\n",
                                  kCannotRead + " Nested too deep."},
                      // The page died before it wrote a reason: the buffer holds the record, whose
                      // own text must never pass for one.
                      RefusalCase{"RecordTextThatLooksLikeAReason", "refused:Your record is fine.",
                                  std::nullopt, kCannotRead},
                      RefusalCase{"NoMark", "{}", "The field is wrong.", kCannotRead},
                      RefusalCase{"MarkAlone", "{}", "refused:", kCannotRead},
                      // Cut to a message's length, between two characters of two bytes each.
                      RefusalCase{"LongReasonCutBetweenCharacters", "{}",
                                  "refused:" +
                                      [] {
                                          // One x and 300 two-byte characters: 601 bytes of
                                          // reason.
                                          std::string s = "x";
                                          for (int i = 0; i < 300; ++i)
                                              s += "\xC3\xA9";
                                          return s;
                                      }(),
                                  kCannotRead + " " +
                                      [] {
                                          // What is kept: one x and 199 characters, 399 bytes
                                          // ending on a whole character, then three dots.
                                          std::string s = "x";
                                          for (int i = 0; i < 199; ++i)
                                              s += "\xC3\xA9";
                                          return s + "...";
                                      }()}),
    NamedCase());

TEST_F(RecordCommandsTest, JsonRecordOpenedIsSavedBackToTheSamePath) {
    const fs::path file = m_root / "visit.json";
    // Opening accepts a file without the mark, but saving always writes it, as the check below
    // expects.
    WriteBytes(file, "{}");  // without the mark, as another program may write it
    AnswerFile(file);
    m_view.OpenRecord();
    m_view.SaveRecord(false);
    // The only request is the Open dialog's, so the save went back to the opened path without
    // asking.
    EXPECT_EQ(m_ui.fileRequests.size(), 1u);
    EXPECT_EQ(ReadBytes(file), kBom + m_pageRecord);
}

// --- New ---------------------------------------------------------------------------

TEST_F(RecordCommandsTest, NewUnbindsAppliesTheDefaultsSilentlyAndAsksNothing) {
    const fs::path file = m_root / "visit-0412.tolv";
    WriteBytes(file, kBom + "{}");
    AnswerFile(file);
    m_view.OpenRecord();
    WriteDefaults(kBom + m_pageDefaults);
    m_ui = FakeHostUi{};
    m_engine.calls.clear();

    m_view.NewRecord();

    // New clears the page, writes the defaults file's text without its mark to the buffer, then
    // applies it, in that order.
    EXPECT_EQ(m_engine.calls, (std::vector<std::string>{"newRecord();", "write:" + m_pageDefaults,
                                                        kApplyDefaults}));
    EXPECT_EQ(m_view.CurrentPath(), "");
    // With nothing bound, the title is the program's name alone.
    EXPECT_EQ(m_ui.titles, std::vector<std::string>{"Praxora"});
    EXPECT_TRUE(m_ui.errors.empty());
    EXPECT_TRUE(m_ui.fileRequests.empty());
}

}  // namespace
}  // namespace praxora::testing
