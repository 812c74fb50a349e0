#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "host/background_job.h"
#include "host/command_queue.h"
#include "host/form_session.h"
#include "storage/file_identity.h"
#include "storage/record_lock.h"
#include "storage/recovery_store.h"

namespace praxora {

// Where the form's record stands; what the commands and the recovery bar act on.
enum class RecordState {
    New,         // a new form, nothing typed since
    NewChanged,  // a new form with work no Save has written
    Saved,       // bound to a file, as it was read or written
    Modified,    // bound to a file, with changes no Save has written
};

// The record the form shows, as one document: the file it is bound to and that file's
// identity when last read or written here, the lock that tells other windows and
// workstations it is open here, whether the form holds work no Save has written, and the
// recovery copy that keeps that work until it is saved.
class RecordDocument {
public:
    // A copy is written at once for the first change after the form was last collected,
    // then no more often than this.
    static constexpr int kCopyIntervalMs = 2000;

    // recoveryFolder: where copies are kept; the data folder's when unset, none when empty.
    RecordDocument(FormSession& session, CommandQueue& queue,
                   std::optional<std::string> recoveryFolder);
    ~RecordDocument();
    RecordDocument(const RecordDocument&) = delete;
    RecordDocument& operator=(const RecordDocument&) = delete;

    RecordState State() const;
    // Full path of the file the form shows; empty while it has none.
    const std::string& Path() const { return m_path; }
    const FileIdentity& Identity() const { return m_identity; }
    bool IsBound() const { return !m_path.empty(); }
    // The file was opened although the user may not write it: the title says so.
    bool IsReadOnly() const { return m_readOnly; }
    // The file was opened or saved in this window.
    bool WasOpenedHere(const std::string& path) const { return m_pathsOpened.count(path) > 0; }

    // The form now shows the file as read (Open, Reload): its lock is taken.
    void Opened(const std::string& path, const FileIdentity& identity, bool readOnly);
    // A Save wrote the form to path: bound to it, and its copy is no longer needed.
    void Saved(const std::string& path, const FileIdentity& written);
    // A restored copy's form: bound to the file the copy was bound to, whose content is
    // not known any more (a Save asks first), and unsaved until a Save.
    void Restored(const std::string& path, const std::string& copyPath, std::int64_t changedAtMs);
    // The form holds no file's record any more (New, test data).
    void Unbind();
    // The window title follows the file the form is bound to.
    void UpdateTitle();

    // The page reported a change: its copy follows.
    void NoteFormChanged();
    // Writes the copy only when the page reported a change since the last one, so it is
    // also what brings the copy up to date before the form is replaced.
    void WriteCopy();
    // The form was collected anyway (a Save): the copy gets that text when one is due.
    void KeepIfDue(const std::string& text);
    // The copy gets the text now, when the form has unsaved changes at all (before a
    // Reload replaces them).
    void ForceCopy(const std::string& text);
    // The form is being replaced: its unsaved work is no longer this document's. Returns
    // the copy that keeps it, to be offered; empty when there is none. When unsaved work
    // had no copy (none could be written), lostWork is set.
    std::string SetAside(bool* lostWork = nullptr);
    // The form holds nothing worth keeping (only the clinic defaults): its copy goes.
    void Forget();
    bool HasUnsavedChanges() const { return m_unsavedChanges; }
    // Blocks until the copy being written, if any, is on disk.
    void WaitForCopy() { m_writer.Wait(); }

    // The recovery copies' folder, opened when first needed; null when copies cannot be
    // kept there.
    RecoveryStore* Store();

private:
    void Bind(const std::string& path, const FileIdentity& identity, bool readOnly = false);
    // The form holds nothing unsaved any more (its copy was set aside or deleted).
    void ClearUnsavedWork();
    void Keep(const std::string& text);
    void ScheduleCopy(int delayMs);
    // Looks at the last write once it has ended: a failure is told in the page, once,
    // and the write is tried again.
    void CheckLastWrite();
    void TellProtection(const std::string& problem);

    FormSession& m_session;
    CommandQueue& m_queue;
    std::optional<std::string> m_recoveryFolder;

    std::string m_path;
    FileIdentity m_identity;
    bool m_readOnly = false;
    std::set<std::string> m_pathsOpened;
    // Beside the bound file while the form shows it: other windows and workstations
    // are told at their Open.
    RecordLock m_lock;

    // Expires with this object, so a late timer does not reach it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<RecoveryStore> m_store;
    bool m_storeTried = false;
    RecoveryFolderProblem m_storeProblem = RecoveryFolderProblem::None;
    // Declared after the store: it goes first, finishing its write while the store lives.
    BackgroundJob m_writer;
    std::shared_ptr<std::atomic<bool>> m_lastWriteFailed =
        std::make_shared<std::atomic<bool>>(false);

    // The form has changes no Save has written; the copy holds them up to the last write.
    bool m_unsavedChanges = false;
    bool m_copyDue = false;
    bool m_copyScheduled = false;
    std::int64_t m_changedAtMs = 0;
    std::int64_t m_lastCopyAtMs = 0;
    std::string m_copyPath;
    // Unsaved work is not protected; the page's bar says why until a copy is written.
    std::string m_protectionProblem;
};

}  // namespace praxora
