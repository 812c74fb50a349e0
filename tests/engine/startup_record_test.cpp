// A record file named on the command line, against the real page: the form shows that
// record once the page has loaded, and a file it cannot show leaves a new form.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup_view.h"
#include "host/tolv_view_window.h"
#include "tests/support/case_names.h"
#include "tests/support/engine_wait.h"
#include "tests/support/fake_host_ui.h"
#include "tests/support/page_fields.h"
#include "tests/support/private_data_home.h"
#include "tests/support/window_gone.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kStartTitle = "Praxora - Tolv Patient Files";
constexpr const char* kOpenFailed = "Could not open the selected patient record.";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A main window started as the program starts it, with the given arguments, until its
// page has completed and the view is idle again.
class StartedWindow {
public:
    explicit StartedWindow(const std::vector<std::string>& arguments) {
        m_frame = new wxFrame(nullptr, wxID_ANY, "startup record test");
        m_window = new CTolvViewWindow(
            m_frame, ui, EngineOptions{},
            CTolvView::Options{std::string(PRAXORA_BIN_DIR) + "/praxora", std::nullopt});
        if (!m_window->IsReady()) {
            ADD_FAILURE() << "no engine";
            return;
        }
        startupPath = PrepareStartupView(View(), ui, ParseCommandLine(arguments));
        View().SetDocumentCompleteListener([this](const std::string&) { ++m_completed; });
        m_frame->Show();
        View().OnInitialUpdate();
        EXPECT_TRUE(RunLoopUntil([&] { return m_completed >= 1 && !View().IsBusy(); }, 15s));
    }
    ~StartedWindow() { DestroyAndWait(m_frame); }
    StartedWindow(const StartedWindow&) = delete;
    StartedWindow& operator=(const StartedWindow&) = delete;

    CTolvView& View() { return m_window->View(); }
    std::string Field(const std::string& name) { return ReadPageField(View(), name); }
    void SetField(const std::string& name, const std::string& value) {
        ASSERT_TRUE(View().RunScript("document.querySelector('[name=\"" + name + "\"]').value='" +
                                     value + "';"));
    }
    void AnswerFile(const fs::path& path) {
        ui.fileAnswers.push_back(FileDialogChoice{path.string(), 0});
    }

    FakeHostUi ui;
    std::string startupPath;

private:
    wxFrame* m_frame = nullptr;
    CTolvViewWindow* m_window = nullptr;
    int m_completed = 0;
};

class StartupRecordTest : public ::testing::Test {
protected:
    // A saved record of one patient, and clinic defaults that name another surgeon.
    fs::path SaveRecordAndOtherDefaults() {
        StartedWindow writer({});
        EXPECT_TRUE(writer.View().RunScript("fillTestData();"));
        writer.SetField("applicant.familyName", "Zoë Ünal");
        writer.SetField("surgeon.familyName", "Ada");
        fs::path record = m_home.Root() / "Nguyen Thi Lan.tolv";
        writer.AnswerFile(record);
        writer.View().SaveRecord(false);
        writer.SetField("surgeon.familyName", "Zed");
        writer.View().SaveSurgeonDefaults();
        EXPECT_TRUE(writer.ui.errors.empty());
        EXPECT_TRUE(fs::exists(record));
        return record;
    }

    PrivateDataHome m_home;
};

TEST_F(StartupRecordTest, SavedRecordNamedOnTheCommandLineIsWhatTheFormShows) {
    const fs::path record = SaveRecordAndOtherDefaults();
    // Named relative to the folder the program starts in, as a file manager may pass it.
    const fs::path earlierFolder = fs::current_path();
    fs::current_path(record.parent_path());
    StartedWindow started({"--developer", record.filename().string(), "ignored.tolv"});
    fs::current_path(earlierFolder);

    EXPECT_EQ(started.startupPath, record.string());
    EXPECT_TRUE(started.ui.errors.empty());
    EXPECT_EQ(started.View().CurrentPath(), record.string());
    EXPECT_EQ(started.ui.titles,
              (std::vector<std::string>{kStartTitle, "Praxora - Nguyen Thi Lan.tolv"}));
    EXPECT_EQ(started.Field("applicant.familyName"), "Zoë Ünal");
    EXPECT_EQ(started.Field("surgeon.familyName"), "Ada") << "the defaults overwrote the record";

    // The form holds the record itself: saved under another name, it is the same file.
    const fs::path copy = m_home.Root() / "copy.tolv";
    started.AnswerFile(copy);
    started.View().SaveRecord(true);
    EXPECT_EQ(ReadBytes(copy), ReadBytes(record));
    EXPECT_TRUE(started.ui.errors.empty());
}

struct RefusedCase {
    const char* name;
    // Makes the file (or not) below the folder and returns its path.
    fs::path (*make)(const fs::path& folder);
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupRefusedTest : public StartupRecordTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

// The program goes on with a new form, under a title that names no file, and the
// first Save asks for a name instead of writing over the file it could not show.
TEST_P(StartupRefusedTest, LeavesANewFormUnderTheStartTitle) {
    SaveRecordAndOtherDefaults();
    const fs::path path = GetParam().make(m_home.Root());
    StartedWindow started({path.string()});

    // The fixed text first, then the file and why.
    ASSERT_EQ(started.ui.errors.size(), 1u);
    EXPECT_EQ(
        started.ui.errors[0].rfind(std::string(kOpenFailed) + "\n\n" + path.string() + "\n", 0), 0u)
        << started.ui.errors[0];
    EXPECT_EQ(started.View().CurrentPath(), "");
    EXPECT_EQ(started.ui.titles, std::vector<std::string>{kStartTitle});
    EXPECT_EQ(started.Field("applicant.familyName"), "");
    EXPECT_EQ(started.Field("surgeon.familyName"), "Zed") << "a new form has the defaults";

    started.View().SaveRecord(false);
    EXPECT_EQ(started.ui.fileRequests.size(), 1U) << "Save did not ask for a file name";
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartupRefusedTest,
    ::testing::Values(RefusedCase{"NotARecord",
                                  [](const fs::path& folder) {
                                      std::ofstream(folder / "notes.json") << "{\"hello\": 1}";
                                      return folder / "notes.json";
                                  }},
                      RefusedCase{"Missing",
                                  [](const fs::path& folder) { return folder / "missing.tolv"; }},
                      RefusedCase{"Folder",
                                  [](const fs::path& folder) {
                                      fs::create_directory(folder / "folder.tolv");
                                      return folder / "folder.tolv";
                                  }}),
    NamedBy(&RefusedCase::name));

}  // namespace
}  // namespace praxora::testing
