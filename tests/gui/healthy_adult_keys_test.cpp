// Key presses for one healthy adult, typed by real keys into the real window from a new
// form: the benchmark figure of how many keys a usual patient takes. The keys are chosen
// step by step from what the page shows (healthy-adult-keys.js), so the same adult can be
// typed into any version of the page; the count is printed and held to its ceiling.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/main_frame.h"
#include "host/commands.h"
#include "storage/data_folders.h"
#include "storage/utf8_text_file.h"
#include "tests/gui/gui_support.h"
#include "tests/support/engine_wait.h"
#include "tests/support/page_fields.h"
#include "tests/support/private_data_home.h"

namespace praxora::testing {
namespace {

using namespace std::chrono_literals;

// The clinic's saved details, as Save civil surgeon defaults writes them.
constexpr const char* kClinicDefaults = R"({"format":"praxora-tolv-fields","version":1,
"edition":"02/27/26","prefix":"surgeon.","fields":{"surgeon.familyName":"Okafor",
"surgeon.givenName":"Ada","surgeon.practiceName":"Riverside Family Clinic",
"surgeon.address.street":"400 Main St","surgeon.address.unit":"Suite 2",
"surgeon.address.city":"Austin","surgeon.address.state":"TX","surgeon.address.zip":"78702",
"surgeon.phone":"5125550199","surgeon.email":"clinic@example.com",
"surgeon.licenseNumber":"M1234","surgeon.licenseState":"TX",
"surgeon.licenseExpiry":"2027-12-31","surgeon.designation":"Civil surgeon"}})";

// A new form must take the test adult in fewer key presses than this.
constexpr int kKeyCeiling = 350;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

TEST(HealthyAdultKeysTest, TypedByRealKeysFromNew) {
    PrivateDataHome home;
    ASSERT_TRUE(WriteUtf8TextFile(GetDefaultsFilePath(), kClinicDefaults));
    RecordingUi ui;
    int completed = 0;
    auto* frame = new CMainFrame(ui, EngineOptions{});
    // Gone with the test, even after a failed assertion.
    const WindowGuard frameGuard(frame);
    ui.SetFrame(frame);
    frame->View().SetDocumentCompleteListener([&completed](const std::string&) { ++completed; });
    frame->SetSize(1000, 800);
    frame->Show();
    frame->View().OnInitialUpdate();
    ASSERT_TRUE(RunLoopUntil([&] { return completed > 0; }, 15s));
    CTolvView& view = frame->View();
    // Read through the view's queue: the host's own use of the buffer (the recovery copy
    // the first typed key asks for) runs before or after a read, never inside it.
    const auto page = [&view](const std::string& expression) {
        auto value = std::make_shared<std::optional<std::string>>();
        view.PostTask([&view, expression, value] { *value = ReadPageValue(view, expression); });
        RunLoopUntil([&value] { return value->has_value(); }, 10s);
        return value->value_or(std::string());
    };

    ASSERT_NO_FATAL_FAILURE(ActivateWindow(frame));
    view.PostCommand(*CommandForWord("new"));
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            return !view.IsBusy() &&
                   page("String(document.activeElement.name)") == "applicant.familyName" &&
                   page("document.querySelector('[name=\"surgeon.familyName\"]').value") ==
                       "Okafor";
        },
        10s))
        << "New did not leave the first field focused with the clinic defaults in place";
    ASSERT_TRUE(view.RunScript(ReadText(PRAXORA_GUI_TEST_DIR "/healthy-adult-keys.js")));

    int keys = 0;
    int tabs = 0;
    int enters = 0;
    int typed = 0;
    std::string last;
    int stuck = 0;
    for (int step = 0; step < 1500; ++step) {
        std::istringstream plan(page("healthyAdultKeys.plan()"));
        std::string at;
        std::string kind;
        std::string payload;
        std::getline(plan, at);
        std::getline(plan, kind);
        std::getline(plan, payload);
        if (kind == "done") {
            break;
        }
        // The same keys asked for twice at the same place did nothing there.
        std::string signature = at;
        signature.append(1, '\n').append(kind).append(1, '\n').append(payload);
        stuck = signature == last ? stuck + 1 : 0;
        ASSERT_LT(stuck, 2) << "the keys '" << payload << "' do nothing at " << at;
        last = signature;
        const int before = std::stoi(page("String(healthyAdultKeys.keysUp())"));
        int count = 0;
        std::string command;
        if (kind == "type") {
            count = static_cast<int>(payload.size());
            typed += count;
            command = "timeout 20 xdotool type --delay 30 " + Quoted(payload);
        } else {
            std::istringstream names(payload);
            for (std::string name; names >> name;) {
                ++count;
                tabs += name == "Tab" ? 1 : 0;
                enters += name == "Return" ? 1 : 0;
            }
            command = "timeout 20 xdotool key --delay 30 " + payload;
        }
        keys += count;
        // Where the keys go, step by step, when asked for.
        if (std::getenv("PRAXORA_KEYS_TRACE") != nullptr) {
            std::printf("%s: %s %s\n", at.c_str(), kind.c_str(), payload.c_str());
        }
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Every key has arrived and the page has done what it does after one.
        ASSERT_TRUE(RunLoopUntil(
            [&] {
                return !view.IsBusy() &&
                       std::stoi(page("String(healthyAdultKeys.keysUp())")) >= before + count;
            },
            10s))
            << "the page did not see the keys '" << payload << "' at " << at;
    }
    EXPECT_EQ(page("healthyAdultKeys.pending()"), "") << "values not in place";
    EXPECT_EQ(page("healthyAdultKeys.unexpected()"), "")
        << "fields filled that the adult left empty";
    // The record the host would save holds what was typed, as the page stores it.
    ASSERT_TRUE(view.RunScript("document.getElementById('nativeBuffer').value=collectRecord();"));
    std::string record;
    ASSERT_TRUE(view.GetNativeBuffer(record));
    for (const char* expected :
         {R"("applicant.familyName": "Garcia")", R"("applicant.dateOfBirth": "1990-04-15")",
          R"("applicant.address.country": "United States")", R"("summary.classification": "none")",
          R"("vaccination.hepatitisB.dose3.date": "1990-12-15")",
          R"("vaccination.rotavirus.waiver": "notAgeAppropriate")",
          R"("surgeon.licenseNumber": "M1234")"}) {
        EXPECT_NE(record.find(expected), std::string::npos) << expected;
    }
    std::printf(
        "[ KEYS     ] healthy adult by keyboard: %d key presses (%d Tabs, %d Enters, %d "
        "characters typed, %d other keys)\n",
        keys, tabs, enters, typed, keys - tabs - enters - typed);
    RecordProperty("keyPresses", keys);
    EXPECT_LT(keys, kKeyCeiling);
}

}  // namespace
}  // namespace praxora::testing
