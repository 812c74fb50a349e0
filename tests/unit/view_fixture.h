#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/tolv_view.h"
#include "tests/support/fake_form_engine.h"
#include "tests/support/fake_host_ui.h"
#include "tests/support/private_data_home.h"
#include "tests/support/test_platform.h"

namespace praxora::testing {

inline constexpr const char* kCollectRecord =
    "document.getElementById('nativeBuffer').value=collectRecord();";
inline constexpr const char* kLoadRecord =
    "loadRecord(document.getElementById('nativeBuffer').value);";
inline constexpr const char* kCollectDefaults =
    "document.getElementById('nativeBuffer').value=collectPrefix('surgeon.');";
inline constexpr const char* kApplyDefaults =
    "applyPartial(document.getElementById('nativeBuffer').value);";
inline constexpr const char* kRecordSavedToast = "showToast('Patient record saved.');";
inline constexpr const char* kRecordOpenedToast = "showToast('Patient record opened.');";
inline const std::string kFormPageUrl = std::string(kExamplePageFolderUrl) + "tolv.html";
inline constexpr const char* kPreparePrint = "preparePrintPacket();";
inline constexpr const char* kCheckOnlySurgeonDetails =
    "if(hasValuesBeyond('surgeon.'))throw new Error('more');";

// Names parameterised cases after their `name` member.
struct NamedCase {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.name;
    }
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A view with a fake engine and fake dialogs, and a data folder of its own: the
// per-user base points into a fresh temporary folder for each test. The fake page
// answers the collect scripts with pageRecord and pageDefaults.
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake page holds a patient's values, unless a test says it holds only the
        // civil surgeon's details.
        m_engine.failingScripts.push_back(kCheckOnlySurgeonDetails);
        ShowFormPage();
        m_engine.onScript = [this](const std::string& script) {
            if (script == kCollectRecord) {
                m_engine.buffer = m_pageRecord;
            } else if (script == kCollectDefaults) {
                m_engine.buffer = m_pageDefaults;
            }
        };
    }

    // The engine reports the form page loaded: from then on the page may command the host.
    void ShowFormPage() {
        m_engine.sink->OnDocumentComplete(kFormPageUrl);
        m_engine.calls.clear();
        m_engine.scripts.clear();
    }

    std::filesystem::path DataFolder() const { return m_root / "data" / "Corvane" / "Praxora"; }
    std::filesystem::path PatientsFolder() const { return DataFolder() / "Patients"; }
    std::filesystem::path DefaultsFile() const { return DataFolder() / "clinic-defaults.json"; }
    void WriteDefaults(const std::string& bytes) {
        std::filesystem::create_directories(DataFolder());
        WriteBytes(DefaultsFile(), bytes);
    }
    void AnswerFile(const std::filesystem::path& path, size_t filterIndex = 0) {
        m_ui.fileAnswers.push_back(FileDialogChoice{path.u8string(), filterIndex});
    }

    PrivateDataHome m_home;
    std::filesystem::path m_root = m_home.Root();
    std::string m_pageRecord = "{\"format\":\"praxora-tolv-record\",\"fields\":{\"name\":\"Zoë\"}}";
    std::string m_pageDefaults = "{\"surgeon.name\":\"Dr. Ada\"}";
    FakeFormEngine m_engine;
    FakeHostUi m_ui;
    CTolvView m_view{
        m_engine, m_ui,
        CTolvView::Options{std::string(kExampleProgramPath), (m_root / "recovery").u8string()}};
};

}  // namespace praxora::testing
