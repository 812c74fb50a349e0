// The real page in the real engine: the view never leaves the form page and only the host
// loads it, a dropped record opens as File > Open opens it, dropped command text commands
// nothing, and a page whose process ended comes back with the unsaved form offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/tolv_view_window.h"
#include "storage/paths.h"
#include "tests/engine/form_window_fixture.h"
#include "tests/engine/page_process.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
using SafetyEngineTest = FormWindowTest;

// Passes the engine's events on to the view and notes the navigations turned down: the
// engine hands a refusal back only after it has refused, so each note proves one. The view
// gets its events back when the witness goes, also after a failed assertion.
class RefusalWitness : public IFormEngineEvents {
public:
    RefusalWitness(IFormEngine& engine, IFormEngineEvents& view) : m_engine(engine), m_view(view) {
        m_engine.SetEventSink(this);
    }
    ~RefusalWitness() override { m_engine.SetEventSink(&m_view); }
    RefusalWitness(const RefusalWitness&) = delete;
    RefusalWitness& operator=(const RefusalWitness&) = delete;
    bool OnBeforeNavigate(const std::string& url) override { return m_view.OnBeforeNavigate(url); }
    void OnNavigationRefused(const std::string& url) override {
        refused.push_back(url);
        m_view.OnNavigationRefused(url);
    }
    void OnDocumentComplete(const std::string& url) override { m_view.OnDocumentComplete(url); }
    void OnPageProcessEnded() override { m_view.OnPageProcessEnded(); }
    void OnPrintProgress(PrintProgress progress) override { m_view.OnPrintProgress(progress); }

    std::vector<std::string> refused;

private:
    IFormEngine& m_engine;
    IFormEngineEvents& m_view;
};

// Typing as the user does: the page sees an input event and reports the change.
std::string TypeScript(const std::string& name, const std::string& value) {
    return "(function(){const f=document.querySelector('[name=\"" + name + "\"]');f.value='" +
           value + "';f.dispatchEvent(new Event('input',{bubbles:true}));})();";
}

TEST_F(SafetyEngineTest, NavigationsAwayAreRefusedAndADroppedRecordOpens) {
    ASSERT_TRUE(View().RunScript(TypeScript("applicant.familyName", "Typed")));
    const fs::path other = m_root / "other.html";
    std::ofstream(other) << "<!DOCTYPE html><title>other</title><p>not the form";
    const fs::path notes = m_root / "notes.txt";
    std::ofstream(notes) << "plain notes";
    std::optional<RefusalWitness> witness(std::in_place, m_window->Engine(), View());
    for (const fs::path& target : {other, notes}) {
        const std::string url = FileUrlFromPath(target.string());
        ASSERT_TRUE(View().RunScript("location.href='" + url + "';"));
        EXPECT_TRUE(RunLoopUntil(
            [&] {
                return std::find(witness->refused.begin(), witness->refused.end(), url) !=
                       witness->refused.end();
            },
            5s))
            << "the engine did not refuse " << target;
        EXPECT_EQ(Field("applicant.familyName"), "Typed") << target;
    }
    witness.reset();
    EXPECT_EQ(m_completed, 1) << "no other document loaded";
    EXPECT_TRUE(m_ui.errors.empty());

    // A record file arrives as a navigation to its address, as a drop does.
    ASSERT_TRUE(View().RunScript("fillTestData();"));
    ASSERT_TRUE(View().RunScript(TypeScript("applicant.familyName", "Dropped")));
    const fs::path record = m_root / "dropped.tolv";
    AnswerFile(record);
    View().SaveRecord(false);
    ASSERT_TRUE(fs::exists(record));
    View().NewRecord();
    ASSERT_EQ(Field("applicant.familyName"), "");
    ASSERT_TRUE(View().RunScript("location.href='" + FileUrlFromPath(record.string()) + "';"));
    ASSERT_TRUE(RunLoopUntil([&] { return View().CurrentPath() == record.string(); }, 5s));
    EXPECT_EQ(Field("applicant.familyName"), "Dropped");
    EXPECT_EQ(m_ui.titles.back(), "Praxora - dropped.tolv");
    EXPECT_EQ(m_completed, 1);
}

// What a drop delivers: the engine is sent somewhere the page did not choose.
std::string DropScript(const std::string& url) {
    return "location.href='" + url + "';";
}

TEST_F(SafetyEngineTest, ADroppedFormPageOrCommandTextChangesNothing) {
    const fs::path record = m_root / "kept.tolv";
    ASSERT_TRUE(View().RunScript(TypeScript("applicant.familyName", "Smith")));
    AnswerFile(record);
    View().SaveRecord(false);
    ASSERT_EQ(View().CurrentPath(), record.string());
    ASSERT_TRUE(View().RunScript(TypeScript("applicant.givenName", "Typed")));

    const std::string form = FileUrlFromPath(std::string(PRAXORA_BIN_DIR) + "/html/tolv.html");
    for (const std::string& dropped :
         {form, form + "?x=1", std::string("tolv:about"), std::string("tolv:new")}) {
        ASSERT_TRUE(View().RunScript(DropScript(dropped)));
    }
    // A link the page itself follows comes after the drops: once it has run, so has
    // whatever the drops would have done.
    ASSERT_TRUE(
        View().RunScript("const a=document.createElement('a');a.href='tolv:about';"
                         "document.body.append(a);a.click();"));
    ASSERT_TRUE(RunLoopUntil([&] { return m_ui.aboutBoxes > 0; }, 5s));
    EXPECT_EQ(m_ui.aboutBoxes, 1) << "the dropped command ran";
    EXPECT_EQ(m_completed, 1) << "the form page was loaded again";
    EXPECT_EQ(Field("applicant.givenName"), "Typed");
    EXPECT_EQ(View().CurrentPath(), record.string());
}

TEST_F(SafetyEngineTest, AnEndedPageProcessGivesAReloadedFormWithTheUnsavedOneOffered) {
    ASSERT_TRUE(View().RunScript(TypeScript("applicant.familyName", "Nguyen")));
    ASSERT_TRUE(RunLoopUntil([&] { return !m_ui.laterTasks.empty(); }, 5s))
        << "the page did not report its change";
    m_ui.RunLaterTasks();  // the copy's time has come
    ASSERT_TRUE(View().HasUnsavedChanges());

    EndPageProcess(m_window->EngineWindow());
    WaitForDocuments(2);
    ASSERT_TRUE(RunLoopUntil([&] { return !m_ui.warnings.empty(); }, 5s));
    EXPECT_EQ(m_ui.warnings[0].rfind("The form stopped working and had to be reloaded.", 0), 0u);
    EXPECT_EQ(Field("applicant.familyName"), "") << "a fresh form";
    EXPECT_EQ(ReadPageValue(View(), "String(document.getElementById('recoveryBar').hidden)"),
              "false");

    ASSERT_TRUE(View().RunScript("document.getElementById('recoveryRestore').click();"));
    ASSERT_TRUE(RunLoopUntil([&] { return View().HasUnsavedChanges(); }, 5s));
    EXPECT_EQ(Field("applicant.familyName"), "Nguyen");
    EXPECT_TRUE(m_ui.errors.empty());
}

}  // namespace
}  // namespace praxora::testing
