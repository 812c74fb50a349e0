/*
 * Turns each host request into a script call on the page and runs it through the bridge. Record
 * texts and other free text never go into script source; they pass through the native buffer,
 * which scripts name through ValueExpression. Calls that read the buffer need it filled
 * beforehand, and calls that collect leave the page's result there for GetNativeBuffer. The checks
 * make the page throw, so that a RunScript that returns false carries their answer.
 */
#include "host/page_contract.h"

#include "host/buffer_protocol.h"
#include "host/host_texts.h"

namespace praxora::page {

namespace {

using buffer_protocol::ValueExpression;

// A reason goes into a message box: long enough for a field's name and value, no longer.
constexpr size_t kReasonLimit = 400;

}  // namespace

bool NewRecord(IScriptBridge& bridge) {
    return bridge.RunScript("newRecord();");
}

bool LoadRecordFromBuffer(IScriptBridge& bridge) {
    return bridge.RunScript("loadRecord(" + ValueExpression() + ");");
}

// Reads the buffer back after a refused load and keeps only the first line after the mark, capped
// at kReasonLimit bytes with an ellipsis added.
std::string RefusalReasonFromBuffer(IScriptBridge& bridge, const std::string& recordText) {
    std::string text;
    const std::string mark = texts::kRefusalMark;
    // A record text that happens to start with the mark is still the record: the page did
    // not get as far as writing a reason.
    if (!bridge.GetNativeBuffer(text) || text == recordText ||
        text.compare(0, mark.size(), mark) != 0) {
        return {};
    }
    // Example: for "refused:bad date\nrest", the mark is 8 bytes and lineEnd is 16, so 8 bytes are
    // taken, giving "bad date". With no line end, the whole rest is taken.
    const size_t lineEnd = text.find_first_of("\r\n");
    std::string reason =
        text.substr(mark.size(), lineEnd == std::string::npos ? lineEnd : lineEnd - mark.size());
    if (reason.size() > kReasonLimit) {
        size_t end = kReasonLimit;
        // Never inside a UTF-8 sequence.
        while (end > 0 && (static_cast<unsigned char>(reason[end]) & 0xC0U) == 0x80U) {
            --end;
        }
        reason = reason.substr(0, end) + "...";
    }
    return reason;
}

bool CollectRecordIntoBuffer(IScriptBridge& bridge) {
    // Assigning to the buffer's expression stores collectRecord's result where the host can read
    // it back.
    return bridge.RunScript(ValueExpression() + "=collectRecord();");
}

bool CollectSurgeonDefaultsIntoBuffer(IScriptBridge& bridge) {
    return bridge.RunScript(ValueExpression() + "=collectPrefix('surgeon.');");
}

bool ApplyPartialFromBuffer(IScriptBridge& bridge) {
    return bridge.RunScript("applyPartial(" + ValueExpression() + ");");
}

bool CheckSurgeonDetailsEntered(IScriptBridge& bridge) {
    // The throw turns the page's answer into a RunScript failure, the only result the host
    // receives.
    return bridge.RunScript("if(!hasPrefixValues('surgeon.'))throw new Error('empty');");
}

bool CheckOnlySurgeonDetails(IScriptBridge& bridge) {
    return bridge.RunScript("if(hasValuesBeyond('surgeon.'))throw new Error('more');");
}

bool OfferRecoveryFromBuffer(IScriptBridge& bridge) {
    return bridge.RunScript("offerRecovery(" + ValueExpression() + ");");
}

bool ShowProtectionNotice(IScriptBridge& bridge, const std::string& text) {
    if (text.empty()) {
        // An empty text hides the notice without writing the buffer.
        return bridge.RunScript("showProtectionNotice('');");
    }
    // The buffer is filled first, and the script runs only when that succeeded.
    return bridge.SetNativeBuffer(text) &&
           bridge.RunScript("showProtectionNotice(" + ValueExpression() + ");");
}

bool TakeHostCommand(IScriptBridge& bridge, const std::string& word) {
    // Only words of the command table reach here: letters and hyphens.
    return bridge.RunScript("if(!takeHostCommand('" + word + "'))throw new Error('not sent');");
}

bool FillTestData(IScriptBridge& bridge) {
    return bridge.RunScript("fillTestData();");
}

bool PreparePrintPacket(IScriptBridge& bridge) {
    return bridge.RunScript("preparePrintPacket();");
}

bool ClosePrintPacket(IScriptBridge& bridge) {
    return bridge.RunScript("closePrintPacket();");
}

bool PatientNameIntoBuffer(IScriptBridge& bridge) {
    return bridge.RunScript(ValueExpression() + "=patientName();");
}

bool ShowToast(IScriptBridge& bridge, Toast toast) {
    switch (toast) {
        case Toast::RecordOpened:
            return bridge.RunScript("showToast('Patient record opened.');");
        case Toast::RecordSaved:
            return bridge.RunScript("showToast('Patient record saved.');");
        case Toast::DefaultsSaved:
            return bridge.RunScript("showToast('Civil surgeon defaults saved.');");
        case Toast::DefaultsApplied:
            return bridge.RunScript("showToast('Civil surgeon defaults applied.');");
    }
    // Reached only for a value outside the enumerators: no script runs and the result is false.
    return false;
}

}  // namespace praxora::page
