// Print and preview: the packet is prepared once before each command is given, the form
// comes back afterwards, and a preview that cannot be shown says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/buffer_protocol.h"
#include "host/host_texts.h"
#include "host/print_file_name.h"
#include "tests/support/test_platform.h"
#include "tests/unit/view_fixture.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
using PrintingTest = ViewFixture;

constexpr const char* kClosePacket = "closePrintPacket();";
// A form without a file asks the page for its patient's name, to name a printed file.
const std::string kPatientName = buffer_protocol::ValueExpression() + "=patientName();";

TEST_F(PrintingTest, PrintPreparesThePacketPrintsAndReturnsToTheFormEachTime) {
    m_view.Print();
    m_view.Print();
    EXPECT_EQ(m_engine.calls,
              (std::vector<std::string>{kPreparePrint, kPatientName, "print", kClosePacket,
                                        kPreparePrint, kPatientName, "print", kClosePacket}));
    EXPECT_FALSE(m_ui.busyShown);
    EXPECT_EQ(m_engine.waitStop, nullptr) << "a later wait would still end at an old Cancel";
}

TEST_F(PrintingTest, FailingPacketScriptStillPrintsWhatIsDisplayed) {
    m_engine.failingScripts.push_back(kPreparePrint);
    m_view.Print();
    m_view.PrintPreview();
    EXPECT_EQ(m_engine.calls,
              (std::vector<std::string>{kPreparePrint, kPatientName, "print", kClosePacket,
                                        kPreparePrint, "pdf", kClosePacket}));
    EXPECT_EQ(m_ui.previews.size(), 1u);
    EXPECT_TRUE(m_ui.errors.empty());
}

struct ProposalCase {
    const char* name;
    const char* recordFile;  // below the test's folder; none for a new form
    const char* documentName;
    const char* patientName = "";  // what the page answers for a new form
};

class PrintProposalTest : public ViewFixture, public ::testing::WithParamInterface<ProposalCase> {};

// The print dialog proposes the record's own name in its folder, so packets printed to
// files do not overwrite each other.
TEST_P(PrintProposalTest, DialogProposesTheRecordsNameInItsFolder) {
    const ProposalCase& param = GetParam();
    fs::path folder = PatientsFolder();
    m_engine.onScript = [&](const std::string& script) {
        if (script == kPatientName) {
            m_engine.buffer = param.patientName;
        }
    };
    if (param.recordFile != nullptr) {
        folder = m_root / "clinic records";
        fs::create_directories(folder);
        WriteBytes(folder / param.recordFile, "\xef\xbb\xbf{\"fields\":{}}");
        ASSERT_TRUE(m_view.OpenRecordFile((folder / param.recordFile).string()));
    }
    m_view.Print();
    ASSERT_EQ(m_engine.printProposals.size(), 1u);
    EXPECT_EQ(m_engine.printProposals[0].documentName, param.documentName);
    EXPECT_EQ(fs::path(m_engine.printProposals[0].folder), folder);
}

INSTANTIATE_TEST_SUITE_P(
    Records, PrintProposalTest,
    ::testing::Values(ProposalCase{"NewForm", nullptr, "Tolv-Patient"},
                      ProposalCase{"NewFormOfAPatient", nullptr, "Nguyen-Thi-Lan",
                                   "Nguyen Thi Lan"},
                      ProposalCase{"Record", "Nguyen Thi Lan.tolv", "Nguyen Thi Lan"},
                      ProposalCase{"DottedName", "J. Smith 2026.json", "J. Smith 2026"},
                      ProposalCase{"NoExtension", "visit", "visit"}),
    NamedCase());

TEST_F(PrintingTest, PreviewShowsAPrivatePdfThatIsGoneAfterwards) {
    bool checked = false;
    m_ui.whilePreviewOpen = [&](const std::string& pdfPath, const std::function<void()>& print) {
        const fs::path folder = fs::path(pdfPath).parent_path();
        EXPECT_TRUE(IsPrivateToUser(folder.u8string()));
        WriteBytes(pdfPath, "%PDF-1.4");  // what the engine would have written
        // Print... from the preview prepares the packet again and opens the dialog.
        m_engine.calls.clear();
        print();
        EXPECT_EQ(m_engine.calls,
                  (std::vector<std::string>{kPreparePrint, kPatientName, "print", kClosePacket}));
        checked = true;
    };
    m_view.PrintPreview();
    ASSERT_TRUE(checked);
    ASSERT_EQ(m_engine.pdfPaths.size(), 1u);
    EXPECT_EQ(m_ui.previews, m_engine.pdfPaths);
    EXPECT_FALSE(fs::exists(fs::path(m_engine.pdfPaths[0]).parent_path()));
    EXPECT_EQ(m_engine.calls.back(), kClosePacket);
    EXPECT_TRUE(m_ui.errors.empty());
}

// The preview names the record it shows, so two previews side by side are told apart.
TEST_F(PrintingTest, PreviewIsTitledWithTheRecordsName) {
    m_view.PrintPreview();
    WriteBytes(m_root / "Smith.tolv", "\xef\xbb\xbf{\"fields\":{}}");
    ASSERT_TRUE(m_view.OpenRecordFile((m_root / "Smith.tolv").u8string()));
    m_view.PrintPreview();
    EXPECT_EQ(m_ui.previewTitles,
              (std::vector<std::string>{"Print Preview", "Print Preview - Smith.tolv"}));
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : m_name(name), m_earlier(GetEnvironment(name)) {
        SetEnvironment(name, value);
    }
    ~ScopedVariable() { SetEnvironment(m_name, m_earlier); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_earlier;
};

enum class PreviewFault { NoScratchFolder, NoPdf, UnreadablePdf };

struct FaultCase {
    const char* name;
    PreviewFault fault;
};

class PreviewFailureTest : public ViewFixture, public ::testing::WithParamInterface<FaultCase> {};

// Each way the preview can fail on the host's side is said, once, in the same words, and
// the form is given back; nothing of the attempt is left on disk.
TEST_P(PreviewFailureTest, IsSaidInOneMessageAndTheFormComesBack) {
    std::vector<std::unique_ptr<ScopedVariable>> variables;
    switch (GetParam().fault) {
        case PreviewFault::NoScratchFolder: {
            const fs::path plain = m_root / "plain";
            WriteBytes(plain, "x");
            for (const auto& [name, value] : NoScratchFolderEnvironment(plain.u8string())) {
                variables.push_back(std::make_unique<ScopedVariable>(name, value));
            }
            break;
        }
        case PreviewFault::NoPdf:
            m_engine.pdfPrintFails = true;
            break;
        case PreviewFault::UnreadablePdf:
            m_ui.previewFails = true;
            break;
    }
    m_view.PrintPreview();
    EXPECT_EQ(m_ui.errors, std::vector<std::string>{texts::kPreviewFailed});
    ASSERT_FALSE(m_engine.calls.empty());
    EXPECT_EQ(m_engine.calls.front(), kPreparePrint);
    EXPECT_EQ(m_engine.calls.back(), kClosePacket);
    for (const std::string& pdfPath : m_engine.pdfPaths) {
        EXPECT_FALSE(fs::exists(fs::path(pdfPath).parent_path()));
    }
    if (GetParam().fault != PreviewFault::UnreadablePdf) {
        EXPECT_TRUE(m_ui.previews.empty());
    }
    if (GetParam().fault == PreviewFault::NoScratchFolder) {
        EXPECT_TRUE(m_engine.pdfPaths.empty())
            << "the PDF would have gone where others can read it";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, PreviewFailureTest,
                         ::testing::Values(FaultCase{"NoScratchFolder",
                                                     PreviewFault::NoScratchFolder},
                                           FaultCase{"NoPdf", PreviewFault::NoPdf},
                                           FaultCase{"UnreadablePdf", PreviewFault::UnreadablePdf}),
                         NamedCase());

struct FileNameCase {
    const char* name;
    const char* patient;
    const char* fileName;
};

class PrintFileNameTest : public ::testing::TestWithParam<FileNameCase> {};

// Whatever the names hold, the proposal is a file name every system accepts.
TEST_P(PrintFileNameTest, IsTheNamesJoinedWithoutWhatNoFileNameHolds) {
    EXPECT_EQ(PrintFileNameFor(GetParam().patient), GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PrintFileNameTest,
    ::testing::Values(FileNameCase{"Plain", "Nguyen Thi Lan", "Nguyen-Thi-Lan"},
                      FileNameCase{"SpacesAround", "  Garcia \t Lopez  ", "Garcia-Lopez"},
                      FileNameCase{"Accents", "Müller Zoë", "Müller-Zoë"},
                      FileNameCase{"Slashes", "O/Brien\\Smith", "OBrienSmith"},
                      FileNameCase{"Reserved", "A<b>:c\"d|e?f*", "Abcdef"},
                      FileNameCase{"Dots", "..Hidden. ", "Hidden"},
                      FileNameCase{"Nothing", "", "Tolv-Patient"},
                      FileNameCase{"OnlyRefused", " ?*/ ", "Tolv-Patient"},
                      FileNameCase{"LongIsCutAtACharacter",
                                   "ééééééééééééééééééééééééééééééééééééééééééééééééééé",
                                   "éééééééééééééééééééééééééééééééééééééééééééééééééé"}),
    NamedCase());

enum class CancelAt { Packet, Pdf, SendingJob };

struct CancelCase {
    const char* name;
    bool preview;
    CancelAt at;
};

class PrintCancelTest : public ViewFixture, public ::testing::WithParamInterface<CancelCase> {};

// Cancel (the bar's button or Escape) while the packet is made or printed: nothing more is
// printed or shown, nothing is said, the form comes back, and no later wait ends early.
TEST_P(PrintCancelTest, StopsWaitingAndReturnsToTheForm) {
    const CancelCase& param = GetParam();
    auto cancel = [this] {
        ASSERT_TRUE(m_ui.busyCancel) << "no Cancel offered";
        m_ui.busyCancel();
    };
    if (param.at == CancelAt::Packet) {
        m_engine.whileScriptRuns = [&](const std::string& script) {
            if (script == kPreparePrint) {
                cancel();
            }
        };
    } else {
        m_engine.whilePrinting = cancel;
    }
    if (param.preview) {
        m_view.PrintPreview();
    } else {
        m_view.Print();
    }
    EXPECT_TRUE(m_ui.errors.empty());
    EXPECT_TRUE(m_ui.previews.empty());
    ASSERT_FALSE(m_engine.calls.empty());
    EXPECT_EQ(m_engine.calls.back(), kClosePacket);
    const size_t printed = static_cast<size_t>(
        std::count_if(m_engine.calls.begin(), m_engine.calls.end(),
                      [](const std::string& call) { return call == "print" || call == "pdf"; }));
    EXPECT_EQ(printed, param.at == CancelAt::Packet ? 0u : 1u);
    for (const std::string& pdfPath : m_engine.pdfPaths) {
        EXPECT_FALSE(fs::exists(fs::path(pdfPath).parent_path()));
    }
    EXPECT_FALSE(m_ui.busyShown);
    EXPECT_EQ(m_engine.waitStop, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, PrintCancelTest,
    ::testing::Values(CancelCase{"PreviewWhilePacketIsMade", true, CancelAt::Packet},
                      CancelCase{"PreviewWhilePdfIsPrinted", true, CancelAt::Pdf},
                      CancelCase{"PrintWhilePacketIsMade", false, CancelAt::Packet},
                      CancelCase{"PrintWhileJobIsSent", false, CancelAt::SendingJob}),
    NamedCase());

// The busy bar names what runs: the packet, then, for a print, the job being sent.
TEST_F(PrintingTest, BusyBarSaysWhatRuns) {
    m_view.Print();
    EXPECT_EQ(m_ui.busyMessages,
              (std::vector<std::string>{texts::kPreparingPrint, texts::kSendingPrint}));
    m_ui.busyMessages.clear();
    m_engine.dialogSendsJob = false;
    m_view.Print();
    EXPECT_EQ(m_ui.busyMessages, std::vector<std::string>{texts::kPreparingPrint});
    m_ui.busyMessages.clear();
    m_view.PrintPreview();
    EXPECT_EQ(m_ui.busyMessages, std::vector<std::string>{texts::kPreparingPreview});
}

// A packet the page did not finish in time is not printed half made: it is said.
TEST_F(PrintingTest, PacketNotReadyInTimeIsSaidAndNothingIsPrinted) {
    m_engine.slowScripts.push_back(kPreparePrint);
    m_view.Print();
    m_view.PrintPreview();
    EXPECT_EQ(m_ui.errors, (std::vector<std::string>{texts::kPrintFailed, texts::kPreviewFailed}));
    EXPECT_EQ(m_engine.calls,
              (std::vector<std::string>{kPreparePrint, kClosePacket, kPreparePrint, kClosePacket}));
    EXPECT_TRUE(m_ui.previews.empty());
}

}  // namespace
}  // namespace praxora::testing
