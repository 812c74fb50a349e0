#include "host/surgeon_defaults.h"

#include "host/host_texts.h"
#include "host/message_format.h"
#include "host/page_contract.h"
#include "storage/data_folders.h"
#include "storage/paths.h"
#include "storage/utf8_text_file.h"

namespace praxora {

void SurgeonDefaults::Save() {
    // A failed collect leaves an older text in the buffer, maybe a whole patient
    // record; it must not become the defaults of every later patient.
    std::string text;
    if (!page::CollectSurgeonDefaultsIntoBuffer(m_session.bridge) ||
        !m_session.bridge.GetNativeBuffer(text)) {
        m_session.ui.ShowError(texts::kSaveDefaultsFailed);
        return;
    }
    // An empty civil surgeon section (a new form, a slip) would wipe the saved details
    // of every later patient: only when the user says so.
    const std::string path = GetDefaultsFilePath();
    if (path.empty()) {
        m_session.ui.ShowError(
            MessageWithCause(texts::kSaveDefaultsFailed, "", texts::kNoDataFolder));
        return;
    }
    if (PathExists(path) && !page::CheckSurgeonDetailsEntered(m_session.bridge) &&
        !m_session.ui.AskYesNo(texts::kReplaceDefaultsWithBlank)) {
        return;
    }
    const FileCause cause = WriteUtf8TextFileWithCause(path, text);
    if (cause != FileCause::None) {
        m_session.ui.ShowError(
            MessageWithCause(texts::kSaveDefaultsFailed, path, FileCauseSentence(cause)));
        return;
    }
    page::ShowToast(m_session.bridge, page::Toast::DefaultsSaved);
}

void SurgeonDefaults::Apply(bool announce) {
    // No defaults yet, or a file that cannot be read: nothing at all, also when asked.
    std::string text;
    if (!ReadUtf8TextFile(GetDefaultsFilePath(), text)) {
        return;
    }
    // A failed write leaves an older text in the buffer (a patient's record): applying
    // it would fill that patient's details in. The page refuses a text that holds no
    // civil surgeon detail, and then nothing is announced.
    if (!m_session.bridge.SetNativeBuffer(text) ||
        !page::ApplyPartialFromBuffer(m_session.bridge)) {
        return;
    }
    if (announce) {
        page::ShowToast(m_session.bridge, page::Toast::DefaultsApplied);
    }
}

bool SurgeonDefaults::FormHoldsOnlySavedDefaults() {
    if (!page::CheckOnlySurgeonDetails(m_session.bridge)) {
        return false;
    }
    std::string saved;
    if (!ReadUtf8TextFile(GetDefaultsFilePath(), saved)) {
        // Details typed but saved nowhere are worth keeping; an empty form is not.
        return !page::CheckSurgeonDetailsEntered(m_session.bridge);
    }
    std::string current;
    return page::CollectSurgeonDefaultsIntoBuffer(m_session.bridge) &&
           m_session.bridge.GetNativeBuffer(current) && current == saved;
}

}  // namespace praxora
