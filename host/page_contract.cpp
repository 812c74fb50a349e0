#include "host/page_contract.h"

#include "host/buffer_protocol.h"

namespace praxora::page {

namespace {

using buffer_protocol::ValueExpression;

}  // namespace

bool NewRecord(IScriptBridge& bridge) {
    return bridge.RunScript("newRecord();");
}

bool LoadRecordFromBuffer(IScriptBridge& bridge) {
    return bridge.RunScript("loadRecord(" + ValueExpression() + ");");
}

bool CollectRecordIntoBuffer(IScriptBridge& bridge) {
    return bridge.RunScript(ValueExpression() + "=collectRecord();");
}

bool CollectSurgeonDefaultsIntoBuffer(IScriptBridge& bridge) {
    return bridge.RunScript(ValueExpression() + "=collectPrefix('surgeon.');");
}

bool ApplyPartialFromBuffer(IScriptBridge& bridge) {
    return bridge.RunScript("applyPartial(" + ValueExpression() + ");");
}

bool CheckSurgeonDetailsEntered(IScriptBridge& bridge) {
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
        return bridge.RunScript("showProtectionNotice('');");
    }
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
    return false;
}

}  // namespace praxora::page
