// The patient record commands of the view: New, Open, Save and Save As.
#include "host/host_texts.h"
#include "host/message_format.h"
#include "host/page_contract.h"
#include "host/tolv_view.h"
#include "host/window_title.h"
#include "storage/data_folders.h"
#include "storage/file_identity.h"
#include "storage/paths.h"
#include "storage/utf8_text_file.h"

namespace praxora {

namespace {

std::string ChangedFileQuestion(const std::string& path, FileChange change) {
    const std::string name = FileNameOf(path);
    const std::string what =
        change == FileChange::Missing ? texts::kRecordMissingOnDisk : texts::kRecordChangedOnDisk;
    return FormatMessageText(what, {name}) + "\n\n" + path + "\n\n" + texts::kChangedFileChoices;
}

}  // namespace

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
    WriteRecoveryCopy();
    page::NewRecord(*this);
    SetCopyAside();
    m_strCurrentPath.clear();
    m_recordIdentity = FileIdentity{};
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
    FileIdentity identity;
    const FileCause cause = ReadUtf8TextFileWithCause(path, text, &identity);
    if (cause != FileCause::None) {
        m_ui.ShowError(MessageWithCause(texts::kOpenRecordFailed, path, FileCauseSentence(cause)));
        return false;
    }
    // A failed write leaves the previous text in the buffer (after a Save, the last
    // patient's record): loading that would bind this file to another patient.
    // A text the page refuses is not bound either: a later Save would otherwise
    // overwrite a file that was picked by mistake.
    WriteRecoveryCopy();
    if (!SetNativeBuffer(text)) {
        m_ui.ShowError(texts::kOpenRecordFailed);
        return false;
    }
    if (!page::LoadRecordFromBuffer(*this)) {
        m_ui.ShowError(MessageWithCause(texts::kOpenRecordFailed, path, texts::kNotARecord));
        return false;
    }
    SetCopyAside();
    m_strCurrentPath = path;
    m_recordIdentity = identity;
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
    // The bound file changed on disk since it was read or written here (another
    // workstation, another program): never overwritten without asking.
    if (!bSaveAs && !target.empty()) {
        const FileChange change = CheckFileIdentity(target, m_recordIdentity);
        if (change != FileChange::Unchanged) {
            const auto choice = m_ui.AskAboutChangedFile(ChangedFileQuestion(target, change));
            if (choice == ChangedFileChoice::Cancel) {
                return;
            }
            bSaveAs = choice == ChangedFileChoice::SaveAs;
        }
    }
    if (bSaveAs || target.empty()) {
        const auto chosen = ChooseRecordFile(FileDialogRequest::Kind::Save);
        if (!chosen) {
            return;
        }
        target = *chosen;
    }
    FileIdentity written;
    const FileCause cause = WriteUtf8TextFileWithCause(target, text, &written);
    if (cause != FileCause::None) {
        m_ui.ShowError(
            MessageWithCause(texts::kSaveRecordFailed, target, FileCauseSentence(cause)));
        return;
    }
    m_strCurrentPath = target;
    m_recordIdentity = written;
    FormSaved();
    UpdateTitle();
    page::ShowToast(*this, page::Toast::RecordSaved);
}

void CTolvView::UpdateTitle() {
    m_ui.SetTitle(RecordTitle(m_strCurrentPath));
}

}  // namespace praxora
