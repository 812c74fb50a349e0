// The patient record commands of the view: New, Open, Save and Save As.
#include "host/host_texts.h"
#include "host/page_contract.h"
#include "host/tolv_view.h"
#include "host/window_title.h"
#include "storage/data_folders.h"
#include "storage/utf8_text_file.h"

namespace praxora {

std::optional<std::string> CTolvView::ChooseRecordFile(FileDialogRequest::Kind kind) {
    const bool opening = kind == FileDialogRequest::Kind::Open;
    FileDialogRequest request;
    request.kind = kind;
    // Every time in the Patients folder, also for Save As while a file is open.
    request.initialFolder = GetPatientsFolder();
    request.proposedName = opening ? "" : texts::kProposedRecordName;
    request.filters =
        ParseFileFilters(opening ? texts::kOpenRecordFilter : texts::kSaveRecordFilter);
    const auto choice = m_ui.ChooseFile(request);
    if (!choice || choice->path.empty()) {
        return std::nullopt;
    }
    if (opening || choice->filterIndex >= request.filters.size()) {
        return choice->path;
    }
    return WithFilterExtension(choice->path, request.filters[choice->filterIndex]);
}

void CTolvView::NewRecord() {
    // Nothing asks about unsaved changes: they are kept in a recovery copy and offered.
    BringCopyUpToDate();
    page::NewRecord(*this);
    SetCopyAside();
    m_strCurrentPath.clear();
    ApplySurgeonDefaults(false);
    UpdateTitle();
    OfferNextRecoveryCopy();
}

void CTolvView::OpenRecord() {
    if (const auto path = ChooseRecordFile(FileDialogRequest::Kind::Open)) {
        OpenRecordFile(*path);
    }
}

bool CTolvView::OpenRecordFile(const std::string& path) {
    std::string text;
    if (!ReadUtf8TextFile(path, text)) {
        m_ui.ShowError(texts::kOpenRecordFailed);
        return false;
    }
    // A failed write leaves the previous text in the buffer (after a Save, the last
    // patient's record): loading that would bind this file to another patient.
    // A text the page refuses is not bound either: a later Save would otherwise
    // overwrite a file that was picked by mistake.
    BringCopyUpToDate();
    if (!SetNativeBuffer(text) || !page::LoadRecordFromBuffer(*this)) {
        m_ui.ShowError(texts::kOpenRecordFailed);
        return false;
    }
    SetCopyAside();
    m_strCurrentPath = path;
    UpdateTitle();
    page::ShowToast(*this, page::Toast::RecordOpened);
    OfferNextRecoveryCopy();
    return true;
}

void CTolvView::SaveRecord(bool bSaveAs) {
    // When the collect script fails the buffer still holds whatever was last written
    // into it (the defaults, another patient's record): never save that.
    std::string text;
    if (!page::CollectRecordIntoBuffer(*this) || !GetNativeBuffer(text)) {
        m_ui.ShowError(texts::kCollectRecordFailed);
        return;
    }
    // Collecting tells the page to report its next change again: the copy gets what
    // was collected, in case the save does not happen.
    if (m_copyDue) {
        KeepRecoveryText(text);
    }
    std::string target = m_strCurrentPath;
    if (bSaveAs || target.empty()) {
        const auto chosen = ChooseRecordFile(FileDialogRequest::Kind::Save);
        if (!chosen) {
            return;
        }
        target = *chosen;
    }
    if (!WriteUtf8TextFile(target, text)) {
        m_ui.ShowError(texts::kSaveRecordFailed);
        return;
    }
    m_strCurrentPath = target;
    FormSaved();
    UpdateTitle();
    page::ShowToast(*this, page::Toast::RecordSaved);
}

void CTolvView::UpdateTitle() {
    m_ui.SetTitle(RecordTitle(m_strCurrentPath));
}

}  // namespace praxora
