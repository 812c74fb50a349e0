#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/tolv_view_window.h"
#include "tests/support/engine_wait.h"
#include "tests/support/fake_host_ui.h"
#include "tests/support/page_fields.h"
#include "tests/support/private_data_home.h"
#include "tests/support/window_gone.h"

namespace praxora::testing {

using namespace std::chrono_literals;

// The real form page from the build tree in a real engine, with dialogs answered by
// the fake UI and a data folder of its own for each test.
class FormWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "form window test");
        m_window = new CTolvViewWindow(
            m_frame, m_ui, EngineOptions{},
            CTolvView::Options{std::string(PRAXORA_BIN_DIR) + "/praxora", std::nullopt});
        ASSERT_TRUE(m_window->IsReady());
        View().SetDocumentCompleteListener([this](const std::string&) { ++m_completed; });
        m_frame->Show();
        View().OnInitialUpdate();
        WaitForDocuments(1);
    }
    void TearDown() override { DestroyAndWait(m_frame); }

    CTolvView& View() { return m_window->View(); }
    void WaitForDocuments(int count) {
        ASSERT_TRUE(RunLoopUntil([&] { return m_completed >= count; }, 15s));
    }
    // The page's value of a field, read back through the buffer.
    std::string Field(const std::string& name) { return ReadPageField(View(), name); }
    void SetField(const std::string& name, const std::string& value) {
        ASSERT_TRUE(View().RunScript("document.querySelector('[name=\"" + name + "\"]').value='" +
                                     value + "';"));
    }
    void AnswerFile(const std::filesystem::path& path) {
        m_ui.fileAnswers.push_back(FileDialogChoice{path.string(), 0});
    }
    static std::string ReadBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    PrivateDataHome m_home;
    std::filesystem::path m_root = m_home.Root();
    FakeHostUi m_ui;
    wxFrame* m_frame = nullptr;
    CTolvViewWindow* m_window = nullptr;
    int m_completed = 0;
};

}  // namespace praxora::testing
