#include "host/record_commands.h"

#include <ctime>
#include <utility>

#include "host/host_texts.h"
#include "host/message_format.h"
#include "host/page_contract.h"
#include "host/record_document.h"
#include "host/record_file_name.h"
#include "host/recovery_copies.h"
#include "host/surgeon_defaults.h"
#include "storage/data_folders.h"
#include "storage/file_access.h"
#include "storage/file_identity.h"
#include "storage/paths.h"
#include "storage/record_lock.h"
#include "storage/utf8_text_file.h"

namespace praxora {

namespace {

// The byte order mark every record file starts with.
constexpr std::size_t kBomSize = 3;

// "today at 14:05" or "Dec 12 at 14:05", in local time.
std::string SinceText(std::int64_t sinceMs) {
    const std::time_t since = static_cast<std::time_t>(sinceMs / 1000);
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&since);
    if (local == nullptr) {
        return "an unknown time";
    }
    const std::tm sinceLocal = *local;
    local = std::localtime(&now);
    const std::tm nowLocal = local != nullptr ? *local : sinceLocal;
    char text[64] = {};
    const bool today =
        sinceLocal.tm_year == nowLocal.tm_year && sinceLocal.tm_yday == nowLocal.tm_yday;
    std::strftime(text, sizeof text, today ? "today at %H:%M" : "%b %d at %H:%M", &sinceLocal);
    return text;
}

// Another window or workstation has the record open: said before it is opened here too.
std::string OpenElsewhereQuestion(const std::string& path, const RecordHolder& holder) {
    if (holder.user.empty() && holder.host.empty()) {
        return FormatMessageText(texts::kRecordOpenByUnknown, {FileNameOf(path)});
    }
    return FormatMessageText(
        texts::kRecordOpenElsewhere,
        {FileNameOf(path), holder.user.empty() ? "someone" : holder.user,
         holder.host.empty() ? "another computer" : holder.host, SinceText(holder.sinceMs)});
}

std::string ChangedFileQuestion(const std::string& path, FileChange change) {
    const std::string name = FileNameOf(path);
    if (change == FileChange::LinkedElsewhere) {
        // Named as what it is: Overwrite would write this form into that other file.
        return FormatMessageText(texts::kRecordLinkedElsewhere, {name}) + "\n\n" + path + "\n-> " +
               LinkedTarget(path) + "\n\n" + texts::kChangedFileChoices;
    }
    const std::string what =
        change == FileChange::Missing ? texts::kRecordMissingOnDisk : texts::kRecordChangedOnDisk;
    return FormatMessageText(what, {name}) + "\n\n" + path + "\n\n" + texts::kChangedFileChoices;
}

// Names whose record the file holds when its text tells, read within the bound every
// record read has; otherwise the file alone.
std::string ReplaceQuestion(const std::string& path) {
    std::string question = FormatMessageText(texts::kReplaceFileQuestion, {FileNameOf(path)});
    std::string existing;
    if (ReadUtf8TextFile(path, existing)) {
        const std::string whose = PatientDescription(PatientOfRecord(existing));
        if (!whose.empty()) {
            question += " " + FormatMessageText(texts::kReplacedFileHolds, {whose});
        }
    }
    return question + "\n\n" + path + "\n\n" + texts::kReplaceFileChoices;
}

}  // namespace

FileDialogRequest RecordCommands::DialogRequest(FileDialogRequest::Kind kind,
                                                const std::string& recordText) const {
    const bool opening = kind == FileDialogRequest::Kind::Open;
    FileDialogRequest request;
    request.kind = kind;
    const std::string patients = GetPatientsFolder();
    request.initialFolder = patients;
    if (!patients.empty()) {
        request.places.push_back(patients);
    }
    request.filters =
        ParseFileFilters(opening ? texts::kOpenRecordFilter : texts::kSaveRecordFilter);
    if (opening) {
        return request;
    }
    // A record with a file is offered under its own name, where it is.
    const std::string& bound = m_document.Path();
    const std::string boundFolder = RemoveLastComponent(bound);
    if (!bound.empty() && PathExists(boundFolder)) {
        request.initialFolder = boundFolder;
        request.proposedName = FileNameOf(bound);
        return request;
    }
    // A new one after its patient, and never under a name that is taken: Return in the
    // dialog must not put this patient's record in place of another's.
    request.proposedName = UntakenFileName(
        RecordFileStem(PatientOfRecord(recordText)), texts::kRecordExtension,
        [&patients](const std::string& name) { return PathExists(JoinPath(patients, name)); });
    return request;
}

std::optional<std::string> RecordCommands::ChooseRecordFile(FileDialogRequest request) {
    const auto choice = m_session.ui.ChooseFile(request);
    if (!choice || choice->path.empty()) {
        return std::nullopt;
    }
    if (request.kind == FileDialogRequest::Kind::Open ||
        choice->filterIndex >= request.filters.size()) {
        return choice->path;
    }
    return WithFilterExtension(choice->path, request.filters[choice->filterIndex]);
}

std::optional<std::string> RecordCommands::ChooseSaveTarget(const std::string& recordText) {
    FileDialogRequest request = DialogRequest(FileDialogRequest::Kind::Save, recordText);
    for (;;) {
        auto chosen = ChooseRecordFile(request);
        // The extension the command adds makes the name final, so the question comes
        // after the dialog, from the command, with Cancel as its default answer.
        if (!chosen || !PathExists(*chosen) ||
            m_session.ui.AskToReplace(ReplaceQuestion(*chosen))) {
            return chosen;
        }
        // Not replaced: back to the dialog, where the user was.
        request.initialFolder = RemoveLastComponent(*chosen);
        request.proposedName = FileNameOf(*chosen);
    }
}

void RecordCommands::KeepUnsavedWork() {
    m_document.WriteCopy();
    if (m_document.HasUnsavedChanges() && m_defaults.FormHoldsOnlySavedDefaults()) {
        m_document.Forget();
    }
}

void RecordCommands::NewRecord() {
    // Nothing asks about unsaved changes: they are kept in a recovery copy and offered.
    KeepUnsavedWork();
    page::NewRecord(m_session.bridge);
    m_recovery.SetAside();
    m_document.Unbind();
    m_defaults.Apply(false);
    m_document.UpdateTitle();
    m_session.ui.FocusForm();
    m_recovery.OfferNext();
}

void RecordCommands::OpenRecord() {
    if (const auto path = ChooseRecordFile(DialogRequest(FileDialogRequest::Kind::Open, {}))) {
        OpenRecordFile(*path);
    }
}

bool RecordCommands::OpenRecordFile(const std::string& path) {
    std::string text;
    FileIdentity identity;
    const FileCause cause = ReadUtf8TextFileWithCause(path, text, &identity);
    if (cause != FileCause::None) {
        m_session.ui.ShowError(
            MessageWithCause(texts::kOpenRecordFailed, path, FileCauseSentence(cause)));
        return false;
    }
    // Another Praxora window or workstation has it open: said now, not at its next Save.
    if (path != m_document.Path()) {
        if (const auto holder = FindOtherHolder(path)) {
            if (!m_session.ui.AskYesNo(OpenElsewhereQuestion(path, *holder))) {
                return false;
            }
        }
    }
    // A failed write leaves the previous text in the buffer (after a Save, the last
    // patient's record): loading that would bind this file to another patient.
    // A text the page refuses is not bound either: a later Save would otherwise
    // overwrite a file that was picked by mistake.
    KeepUnsavedWork();
    if (!m_session.bridge.SetNativeBuffer(text)) {
        m_session.ui.ShowError(texts::kOpenRecordFailed);
        return false;
    }
    if (!page::LoadRecordFromBuffer(m_session.bridge)) {
        const std::string reason = page::RefusalReasonFromBuffer(m_session.bridge, text);
        m_session.ui.ShowError(MessageWithCause(
            texts::kOpenRecordFailed, path,
            reason.empty() ? texts::kNotARecord : texts::kNotARecord + (" " + reason)));
        return false;
    }
    m_recovery.SetAside();
    // A save there that was killed may have left a whole copy of a record beside it.
    RemoveLeftoversBeside(path);
    // A record the user cannot save over is named so now, before any typing.
    const FileCause replaceable = CheckReplaceable(path);
    m_document.Opened(path, identity, replaceable != FileCause::None);
    m_document.UpdateTitle();
    if (m_document.IsReadOnly()) {
        m_session.ui.ShowWarning(FormatMessageText(texts::kOpenedReadOnly, {FileNameOf(path)}) +
                                 "\n\n" + FileCauseSentence(replaceable) + " " +
                                 texts::kReadOnlySaveAs);
    } else {
        page::ShowToast(m_session.bridge, page::Toast::RecordOpened);
    }
    m_session.ui.FocusForm();
    m_recovery.OfferNext();
    return true;
}

void RecordCommands::SaveRecord(bool saveAs) {
    // When the collect script fails the buffer still holds whatever was last written
    // into it (the defaults, another patient's record): never save that.
    std::string text;
    if (!page::CollectRecordIntoBuffer(m_session.bridge) ||
        !m_session.bridge.GetNativeBuffer(text)) {
        m_session.ui.ShowError(texts::kCollectRecordFailed);
        return;
    }
    // Collecting tells the page to report its next change again: the copy gets what
    // was collected, in case the save does not happen.
    m_document.KeepIfDue(text);
    // What Save writes, Open must be able to read again.
    if (text.size() + kBomSize > kMaxUtf8TextFileSize) {
        m_session.ui.ShowError(
            MessageWithCause(texts::kSaveRecordFailed, m_document.Path(),
                             FormatMessageText(texts::kRecordTooLargeToSave, {"16 MiB"})));
        return;
    }
    std::string target = m_document.Path();
    // Only a Save over the bound file, or over a name that was free when chosen, is
    // checked again right before the file takes its place: a save from another workstation
    // in between is then asked about, never overwritten unseen.
    bool confirmed = false;  // the user said to replace whatever is there
    FileIdentity expected = m_document.Identity();
    FileIdentity written;
    bool changedWhileWriting = false;
    for (;;) {
        // The bound file changed on disk since it was read or written here (another
        // workstation, another program): never overwritten without asking.
        if (!saveAs && !target.empty() && !confirmed) {
            FileChange change = CheckFileIdentity(target, expected);
            if (std::exchange(changedWhileWriting, false) && change == FileChange::Unchanged) {
                change = FileChange::Changed;
            }
            if (change != FileChange::Unchanged) {
                switch (m_session.ui.AskAboutChangedFile(ChangedFileQuestion(target, change))) {
                    case ChangedFileChoice::Cancel:
                        return;
                    case ChangedFileChoice::Reload:
                        // This form's changes go to their copy (and are offered); the form
                        // shows the file as it is now.
                        m_document.ForceCopy(text);
                        OpenRecordFile(target);
                        return;
                    case ChangedFileChoice::SaveAs:
                        saveAs = true;
                        break;
                    case ChangedFileChoice::Overwrite:
                        confirmed = true;
                        break;
                }
            }
        }
        if (saveAs || target.empty()) {
            const auto chosen = ChooseSaveTarget(text);
            if (!chosen) {
                return;
            }
            target = *chosen;
            saveAs = false;
            // An existing file was asked about; a free name must still be free.
            confirmed = PathExists(target);
            expected = FileIdentity{};
        }
        const FileCause cause =
            WriteUtf8TextFileWithCause(target, text, &written, confirmed ? nullptr : &expected);
        if (cause == FileCause::None) {
            break;
        }
        if (cause == FileCause::ChangedOnDisk && target == m_document.Path()) {
            changedWhileWriting = true;  // someone saved it meanwhile: asked about, as above
            continue;
        }
        // Whatever stopped it, the form is as it was and another place may take it.
        if (!m_session.ui.OfferSaveAs(
                MessageWithCause(texts::kSaveRecordFailed, target, FileCauseSentence(cause)) +
                "\n\n" + texts::kSaveElsewhereOffer)) {
            return;
        }
        saveAs = true;
    }
    m_document.Saved(target, written);
    m_document.UpdateTitle();
    page::ShowToast(m_session.bridge, page::Toast::RecordSaved);
}

void RecordCommands::FillTestData() {
    // Test data never lands in a patient's file: the form is unbound first, as New does,
    // and what it held is kept as a recovery copy.
    KeepUnsavedWork();
    m_document.Unbind();
    m_document.UpdateTitle();
    page::FillTestData(m_session.bridge);
    m_recovery.SetAside();
    m_recovery.OfferNext();
}

}  // namespace praxora
