// Print and preview: the packet is prepared once before each command is given, the form
// comes back afterwards, and a preview that cannot be shown says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host_texts.h"
#include "tests/support/test_platform.h"
#include "tests/unit/view_fixture.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
using PrintingTest = ViewFixture;

constexpr const char* kClosePacket = "closePrintPacket();";

TEST_F(PrintingTest, PrintPreparesThePacketPrintsAndReturnsToTheFormEachTime) {
    m_view.Print();
    m_view.Print();
    EXPECT_EQ(m_engine.calls, (std::vector<std::string>{kPreparePrint, "print", kClosePacket,
                                                        kPreparePrint, "print", kClosePacket}));
}

TEST_F(PrintingTest, FailingPacketScriptStillPrintsWhatIsDisplayed) {
    m_engine.failingScripts.push_back(kPreparePrint);
    m_view.Print();
    m_view.PrintPreview();
    EXPECT_EQ(m_engine.calls, (std::vector<std::string>{kPreparePrint, "print", kClosePacket,
                                                        kPreparePrint, "pdf", kClosePacket}));
    EXPECT_EQ(m_ui.previews.size(), 1u);
    EXPECT_TRUE(m_ui.errors.empty());
}

struct ProposalCase {
    const char* name;
    const char* recordFile;  // below the test's folder; none for a new form
    const char* documentName;
};

class PrintProposalTest : public ViewFixture, public ::testing::WithParamInterface<ProposalCase> {};

// The print dialog proposes the record's own name in its folder, so packets printed to
// files do not overwrite each other.
TEST_P(PrintProposalTest, DialogProposesTheRecordsNameInItsFolder) {
    const ProposalCase& param = GetParam();
    fs::path folder = PatientsFolder();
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
        EXPECT_EQ(m_engine.calls, (std::vector<std::string>{kPreparePrint, "print", kClosePacket}));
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

}  // namespace
}  // namespace praxora::testing
