#pragma once

#include <string>

#include "host/script_bridge.h"

// Every script the host sends to the form page, and the calls that run them: the one
// place that names the page's functions. Each returns what RunScript returned.
namespace praxora::page {

bool NewRecord(IScriptBridge& bridge);
// Text in, through the buffer: the page loads the record the buffer holds.
bool LoadRecordFromBuffer(IScriptBridge& bridge);
// After the page refused the record it was given: why, as the page put it into the buffer
// behind texts::kRefusalMark (one line, at most a few hundred bytes). Empty when the page
// left no reason: the buffer still holds recordText, or cannot be read.
std::string RefusalReasonFromBuffer(IScriptBridge& bridge, const std::string& recordText);
// Text out, through the buffer: the page puts its whole record into the buffer.
bool CollectRecordIntoBuffer(IScriptBridge& bridge);
// The civil surgeon's fields ("surgeon." names) into the buffer.
bool CollectSurgeonDefaultsIntoBuffer(IScriptBridge& bridge);
// The fields the buffer's text holds under its prefix are set; all others are kept.
// False (the page throws) when nothing was applied.
bool ApplyPartialFromBuffer(IScriptBridge& bridge);
// False (the page throws) when every civil surgeon field is empty.
bool CheckSurgeonDetailsEntered(IScriptBridge& bridge);
// False (the page throws) when the form holds anything but the civil surgeon's reusable
// details: a patient's field, a signature date.
bool CheckOnlySurgeonDetails(IScriptBridge& bridge);
// The page shows its recovery bar for the copy the buffer holds (when it changed, the
// file, the record), with Restore and Discard.
bool OfferRecoveryFromBuffer(IScriptBridge& bridge);
bool FillTestData(IScriptBridge& bridge);
// The page's notice that unsaved work is not protected, with why; an empty text hides
// it. Uses the buffer.
bool ShowProtectionNotice(IScriptBridge& bridge, const std::string& text);
// True when the command link came from the page itself (a click on one of its links, or
// its own script), never from a drop: the page consumes what it recorded.
bool TakeHostCommand(IScriptBridge& bridge, const std::string& word);
bool PreparePrintPacket(IScriptBridge& bridge);
// Back from the packet to the form, scrolled and focused as it was before the packet;
// the packet stays printable until the form changes.
bool ClosePrintPacket(IScriptBridge& bridge);
// The patient's names, family name first, into the buffer; empty when none is given.
bool PatientNameIntoBuffer(IScriptBridge& bridge);

enum class Toast { RecordOpened, RecordSaved, DefaultsSaved, DefaultsApplied };
bool ShowToast(IScriptBridge& bridge, Toast toast);

}  // namespace praxora::page
