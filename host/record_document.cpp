#include "host/record_document.h"

#include <chrono>
#include <utility>

#include "host/host_texts.h"
#include "host/page_contract.h"
#include "host/window_title.h"
#include "storage/paths.h"
#include "storage/recovery_store.h"

namespace praxora {

namespace {

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// How soon after a write started its result is looked at; the write of a typical
// record ends well before.
constexpr int kWriteCheckDelayMs = 250;

}  // namespace

RecordDocument::RecordDocument(FormSession& session, CommandQueue& queue,
                               std::optional<std::string> recoveryFolder)
    : m_session(session), m_queue(queue), m_recoveryFolder(std::move(recoveryFolder)) {}

RecordDocument::~RecordDocument() = default;

RecordState RecordDocument::State() const {
    if (IsBound()) {
        return m_unsavedChanges ? RecordState::Modified : RecordState::Saved;
    }
    return m_unsavedChanges ? RecordState::NewChanged : RecordState::New;
}

void RecordDocument::Bind(const std::string& path, const FileIdentity& identity, bool readOnly) {
    if (path != m_path) {
        // A folder nobody may write in takes no lock file: the record is still opened.
        m_lock.Release();
        if (!path.empty()) {
            m_lock.Take(path);
        }
    }
    m_path = path;
    m_identity = identity;
    m_readOnly = readOnly;
    if (identity.known) {
        m_pathsOpened.insert(path);
    }
}

void RecordDocument::Opened(const std::string& path, const FileIdentity& identity, bool readOnly) {
    Bind(path, identity, readOnly);
}

void RecordDocument::Saved(const std::string& path, const FileIdentity& written) {
    Bind(path, written);
    Forget();
}

void RecordDocument::Restored(const std::string& path, const std::string& copyPath,
                              std::int64_t changedAtMs) {
    // What the file held when the copy was made is not known: a Save asks first.
    Bind(path, FileIdentity{});
    m_copyPath = copyPath;
    m_unsavedChanges = true;
    m_copyDue = false;
    m_changedAtMs = changedAtMs;
}

void RecordDocument::Unbind() {
    Bind(std::string(), FileIdentity{});
}

void RecordDocument::UpdateTitle() {
    m_session.ui.SetTitle(RecordTitle(m_path, m_readOnly));
}

RecoveryStore* RecordDocument::Store() {
    if (!m_storeTried) {
        m_storeTried = true;
        auto store =
            std::make_unique<RecoveryStore>(m_recoveryFolder.value_or(GetRecoveryFolder()));
        if (store->Open()) {
            m_store = std::move(store);
        } else {
            m_storeProblem = store->Problem();
        }
    }
    return m_store.get();
}

void RecordDocument::NoteFormChanged() {
    m_unsavedChanges = true;
    m_copyDue = true;
    m_changedAtMs = NowMs();
    // The first change after a copy was written is kept at once (a crash a moment after
    // Open must not lose it); later ones gather until the interval has passed.
    const std::int64_t sinceLast = m_changedAtMs - m_lastCopyAtMs;
    ScheduleCopy(sinceLast >= kCopyIntervalMs ? 0 : static_cast<int>(kCopyIntervalMs - sinceLast));
}

void RecordDocument::ScheduleCopy(int delayMs) {
    if (m_copyScheduled) {
        return;
    }
    m_copyScheduled = true;
    std::weak_ptr<bool> alive = m_alive;
    auto write = [this, alive] {
        if (alive.expired()) {
            return;  // the view is gone
        }
        m_copyScheduled = false;
        m_queue.Submit([this] { WriteCopy(); });
    };
    if (delayMs <= 0) {
        write();
    } else {
        m_session.ui.CallLater(delayMs, write);
    }
}

void RecordDocument::WriteCopy() {
    // Nothing changed since the last copy: the form is not collected again.
    if (!m_unsavedChanges || !m_copyDue) {
        return;
    }
    if (Store() == nullptr) {
        TellProtection(std::string(texts::kUnprotectedWork) + " " +
                       RecoveryFolderProblemSentence(m_storeProblem));
        return;
    }
    // Collecting also tells the page to report its next change again.
    std::string text;
    if (!page::CollectRecordIntoBuffer(m_session.bridge) ||
        !m_session.bridge.GetNativeBuffer(text)) {
        return;
    }
    Keep(text);
}

void RecordDocument::KeepIfDue(const std::string& text) {
    if (m_copyDue) {
        Keep(text);
    }
}

void RecordDocument::ForceCopy(const std::string& text) {
    if (m_unsavedChanges) {
        Keep(text);
    }
}

void RecordDocument::Keep(const std::string& text) {
    RecoveryStore* store = Store();
    if (store == nullptr || !m_unsavedChanges) {
        return;
    }
    if (m_copyPath.empty()) {
        m_copyPath = store->NewCopyPath();
    }
    // The file is written off the UI thread (a large record takes tens of milliseconds);
    // every later use of a copy waits for it first. The copy stays due until the write
    // is known to have succeeded.
    m_copyDue = false;
    m_lastCopyAtMs = NowMs();
    m_writer.Start([store, path = m_copyPath, failed = m_lastWriteFailed,
                    copy = RecoveryCopy{m_path, m_changedAtMs, text}] {
        failed->store(!store->Write(path, copy));
    });
    std::weak_ptr<bool> alive = m_alive;
    m_session.ui.CallLater(kWriteCheckDelayMs, [this, alive] {
        if (!alive.expired()) {
            CheckLastWrite();
        }
    });
}

void RecordDocument::CheckLastWrite() {
    m_writer.Wait();
    if (!m_lastWriteFailed->load()) {
        TellProtection(std::string());
        return;
    }
    m_lastWriteFailed->store(false);
    TellProtection(std::string(texts::kUnprotectedWork) + " " + texts::kRecoveryCopyNotWritten);
    // Tried again a little later (a full disk may have room by then); the form is
    // collected afresh then.
    if (m_unsavedChanges) {
        m_copyDue = true;
        ScheduleCopy(kCopyIntervalMs);
    }
}

void RecordDocument::TellProtection(const std::string& problem) {
    // Said once, in the page, not in a box that would stop the typing; gone once a copy
    // was written again.
    if (problem == m_protectionProblem || !m_session.formShown) {
        return;
    }
    if (page::ShowProtectionNotice(m_session.bridge, problem)) {
        m_protectionProblem = problem;
    }
}

std::string RecordDocument::SetAside(bool* lostWork) {
    m_writer.Wait();
    // Only a copy that some write put on disk is offered; one whose writes all failed
    // has nothing to offer.
    std::string offered;
    if (m_unsavedChanges && !m_copyPath.empty() && PathExists(m_copyPath)) {
        offered = m_copyPath;
    }
    if (lostWork != nullptr) {
        *lostWork = m_unsavedChanges && (offered.empty() || m_copyDue || m_lastWriteFailed->load());
    }
    m_lastWriteFailed->store(false);
    m_copyPath.clear();
    ClearUnsavedWork();
    return offered;
}

void RecordDocument::Forget() {
    m_writer.Wait();
    if (!m_copyPath.empty()) {
        RecoveryStore::Remove(m_copyPath);
        m_copyPath.clear();
    }
    ClearUnsavedWork();
    TellProtection(std::string());
}

void RecordDocument::ClearUnsavedWork() {
    m_unsavedChanges = false;
    m_copyDue = false;
    // The next form's first change gets its copy at once.
    m_lastCopyAtMs = 0;
}

}  // namespace praxora
