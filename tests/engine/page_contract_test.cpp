// Every script the host sends, run on the real form page in the real engine: the page
// has each function the host calls, and each answers as the host relies on. A page that
// renamed or lost one fails here, whatever the unit tests' fake page says.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/page_contract.h"
#include "tests/engine/form_window_fixture.h"

namespace praxora::testing {
namespace {

using PageContractTest = FormWindowTest;

// One host call and what must follow from it. All rows run in turn on the same page, so a row may
// rely on the form state, or on the captured texts, that earlier rows leave behind.
struct ContractRow {
    const char* name;
    // Runs the host's call; true when the page answered as the host expects.
    std::function<bool(CTolvView& view)> call;
    // What the page shows afterwards, read back with a script; empty: nothing to read.
    const char* check;
    // Compared as text with the result of check, and only read when check is non-null.
    const char* expected;
};

// A failed read gives a non-empty marker instead of an empty string, so a comparison or failure
// message shows that the buffer itself could not be read.
std::string Buffer(CTolvView& view) {
    std::string text;
    return view.GetNativeBuffer(text) ? text : std::string("(unreadable)");
}

// The order of the rows matters. The record is captured from the test data before NewRecord
// empties the form, and LoadRecordFromBuffer reloads it later. The surgeon defaults are captured
// before the surgeon fields are blanked, and ApplyPartialFromBuffer restores them afterwards.
TEST_F(PageContractTest, EveryHostCallIsAnsweredByTheRealPage) {
    std::string record;
    std::string defaults;
    const std::vector<ContractRow> rows = {
        {"FillTestData", [](CTolvView& v) { return page::FillTestData(v); },
         "String(document.querySelector('[name=\"applicant.familyName\"]').value !== '')", "true"},
        {"CollectRecordIntoBuffer",
         [&](CTolvView& v) {
             // Kept for the LoadRecordFromBuffer row further down; an empty string here makes that
             // row load nothing useful.
             record = page::CollectRecordIntoBuffer(v) ? Buffer(v) : "";
             return record.find("\"applicant.familyName\"") != std::string::npos;
         },
         nullptr, nullptr},
        {"PatientNameIntoBuffer",
         [](CTolvView& v) { return page::PatientNameIntoBuffer(v) && !Buffer(v).empty(); }, nullptr,
         nullptr},
        {"CheckOnlySurgeonDetailsWithAPatient",
         [](CTolvView& v) { return !page::CheckOnlySurgeonDetails(v); }, nullptr, nullptr},
        {"CollectSurgeonDefaultsIntoBuffer",
         [&](CTolvView& v) {
             // Defaults must carry surgeon fields and no applicant fields, so applying them to a
             // new form never brings in a patient's data.
             defaults = page::CollectSurgeonDefaultsIntoBuffer(v) ? Buffer(v) : "";
             return defaults.find("surgeon.") != std::string::npos &&
                    defaults.find("applicant.") == std::string::npos;
         },
         nullptr, nullptr},
        {"NewRecord", [](CTolvView& v) { return page::NewRecord(v); },
         "document.querySelector('[name=\"applicant.familyName\"]').value", ""},
        {"CheckSurgeonDetailsEnteredOnAnEmptyForm",
         [](CTolvView& v) {
             // Clears every surgeon field, unchecking checkboxes and radios, so that the check
             // below must report nothing entered.
             v.RunScript(
                 "for (const f of document.querySelectorAll('[name^=\"surgeon.\"]'))"
                 "{ if (f.type === 'checkbox' || f.type === 'radio') f.checked = false;"
                 " else f.value = ''; }");
             return !page::CheckSurgeonDetailsEntered(v);
         },
         nullptr, nullptr},
        {"ApplyPartialFromBuffer",
         [&](CTolvView& v) {
             // Reuses the defaults captured two rows up; if that row failed, defaults is empty and
             // this row tests an empty buffer.
             return v.SetNativeBuffer(defaults) && page::ApplyPartialFromBuffer(v);
         },
         nullptr, nullptr},
        {"CheckSurgeonDetailsEnteredAfterApplying",
         [](CTolvView& v) { return page::CheckSurgeonDetailsEntered(v); }, nullptr, nullptr},
        {"CheckOnlySurgeonDetailsOnANewForm",
         [](CTolvView& v) { return page::CheckOnlySurgeonDetails(v); }, nullptr, nullptr},
        {"LoadRecordFromBuffer",
         [&](CTolvView& v) { return v.SetNativeBuffer(record) && page::LoadRecordFromBuffer(v); },
         "String(document.querySelector('[name=\"applicant.familyName\"]').value !== '')", "true"},
        {"LoadRecordFromBufferRefusesAndSaysWhy",
         [](CTolvView& v) {
             // Text that is not a record must be refused, and the page must then leave a non-empty
             // reason for the host to show.
             const std::string text = "not a record";
             return v.SetNativeBuffer(text) && !page::LoadRecordFromBuffer(v) &&
                    !page::RefusalReasonFromBuffer(v, text).empty();
         },
         nullptr, nullptr},
        {"OfferRecoveryFromBuffer",
         [&](CTolvView& v) {
             // An offer with one changed and one kept entry; the row's check expects the recovery
             // bar to end up visible.
             return v.SetNativeBuffer(
                        "{\"discarded\":0,\"changed\":1,\"file\":\"\",\"kept\":1,"
                        "\"others\":[],\"record\":\"{}\"}") &&
                    page::OfferRecoveryFromBuffer(v);
         },
         "String(document.getElementById('recoveryBar').hidden)", "false"},
        {"ShowProtectionNotice",
         [](CTolvView& v) { return page::ShowProtectionNotice(v, "Not protected."); },
         "document.getElementById('protectionBar').textContent", "Not protected."},
        {"HideProtectionNotice", [](CTolvView& v) { return page::ShowProtectionNotice(v, ""); },
         "String(document.getElementById('protectionBar').hidden)", "true"},
        {"TakeHostCommandNeverSent",
         [](CTolvView& v) { return !page::TakeHostCommand(v, "about"); }, nullptr, nullptr},
        {"ShowToast",
         [](CTolvView& v) {
             // Each toast kind the host sends must be accepted; the && stops at the first one
             // refused.
             return page::ShowToast(v, page::Toast::RecordOpened) &&
                    page::ShowToast(v, page::Toast::RecordSaved) &&
                    page::ShowToast(v, page::Toast::DefaultsSaved) &&
                    page::ShowToast(v, page::Toast::DefaultsApplied);
         },
         nullptr, nullptr},
        {"PreparePrintPacket", [](CTolvView& v) { return page::PreparePrintPacket(v); }, nullptr,
         nullptr},
        {"ClosePrintPacket", [](CTolvView& v) { return page::ClosePrintPacket(v); }, nullptr,
         nullptr},
    };
    // SCOPED_TRACE labels every failure with the row's name, and EXPECT rather than ASSERT lets
    // the remaining rows still run after a failure.
    for (const ContractRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.call(View()));
        if (row.check != nullptr) {
            // Page values come back as strings, which is why the checks wrap booleans in String().
            EXPECT_EQ(ReadPageValue(View(), row.check), row.expected);
        }
    }
}

}  // namespace
}  // namespace praxora::testing
