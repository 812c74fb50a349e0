// Recovery copies: whatever the form held that no Save has written is kept in a private
// copy, and offered back after New, Open, a crashed page or the next start.
#include <chrono>
#include <utility>

#include "host/host_texts.h"
#include "host/json_text.h"
#include "host/page_contract.h"
#include "host/tolv_view.h"
#include "storage/paths.h"
#include "storage/recovery_store.h"

namespace praxora {

namespace {

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What the page's recovery bar reads: when, which file, and the record itself (the
// page finds the patient's name in it).
std::string OfferText(const RecoveryCopy& copy) {
    std::string text = "{\"changed\":" + std::to_string(copy.changedAtMs);
    text += ",\"file\":" + JsonQuoted(FileNameOf(copy.boundPath));
    text += ",\"record\":" + JsonQuoted(copy.record) + "}";
    return text;
}

}  // namespace

RecoveryStore* CTolvView::Recovery() {
    if (!m_recoveryTried) {
        m_recoveryTried = true;
        const std::string folder = m_options.recoveryFolder.value_or(GetRecoveryFolder());
        auto store = std::make_unique<RecoveryStore>(folder);
        if (store->Open()) {
            m_recovery = std::move(store);
        }
    }
    return m_recovery.get();
}

void CTolvView::NoteFormChanged() {
    m_unsavedChanges = true;
    m_copyDue = true;
    m_changedAtMs = NowMs();
    if (m_copyScheduled) {
        return;
    }
    m_copyScheduled = true;
    std::weak_ptr<bool> alive = m_alive;
    m_ui.CallLater(kRecoveryDelayMs, [this, alive] {
        if (alive.expired()) {
            return;  // the view is gone
        }
        m_copyScheduled = false;
        ExecuteCommand([this] { WriteRecoveryCopy(); });
    });
}

void CTolvView::WriteRecoveryCopy() {
    // Nothing changed since the last copy: the form is not collected again.
    if (!m_unsavedChanges || !m_copyDue || Recovery() == nullptr) {
        return;
    }
    // Collecting also tells the page to report its next change again.
    std::string text;
    if (!page::CollectRecordIntoBuffer(*this) || !GetNativeBuffer(text)) {
        return;
    }
    KeepRecoveryText(text);
}

void CTolvView::KeepRecoveryText(const std::string& text) {
    RecoveryStore* store = Recovery();
    if (store == nullptr || !m_unsavedChanges) {
        return;
    }
    if (m_copyPath.empty()) {
        m_copyPath = store->NewCopyPath();
    }
    // The file is written off the UI thread (a large record takes tens of milliseconds);
    // every later use of a copy waits for it first.
    m_copyDue = false;
    m_copyWriter.Start(
        [store, path = m_copyPath, copy = RecoveryCopy{m_strCurrentPath, m_changedAtMs, text}] {
            store->Write(path, copy);
        });
}

void CTolvView::SetCopyAside() {
    if (m_unsavedChanges && !m_copyPath.empty()) {
        m_offered.insert(m_offered.begin(), m_copyPath);
        m_offerShown = false;  // the newest is shown first
    }
    m_copyPath.clear();
    m_unsavedChanges = false;
    m_copyDue = false;
}

void CTolvView::FormSaved() {
    m_copyWriter.Wait();
    if (!m_copyPath.empty()) {
        RecoveryStore::Remove(m_copyPath);
        m_copyPath.clear();
    }
    m_unsavedChanges = false;
    m_copyDue = false;
}

void CTolvView::OfferOrphanedCopies() {
    if (RecoveryStore* store = Recovery()) {
        for (std::string& path : store->AdoptOrphans()) {
            m_offered.push_back(std::move(path));
        }
    }
}

void CTolvView::OfferNextRecoveryCopy() {
    m_copyWriter.Wait();
    while (!m_offerShown && m_formShown && !m_offered.empty()) {
        RecoveryCopy copy;
        if (!RecoveryStore::Read(m_offered.front(), copy)) {
            m_offered.erase(m_offered.begin());  // unreadable: nothing to offer
            continue;
        }
        m_offerShown = SetNativeBuffer(OfferText(copy)) && page::OfferRecoveryFromBuffer(*this);
        return;
    }
}

void CTolvView::RestoreRecoveryCopy() {
    m_offerShown = false;
    if (m_offered.empty()) {
        return;
    }
    const std::string restored = m_offered.front();
    RecoveryCopy copy;
    WriteRecoveryCopy();
    m_copyWriter.Wait();
    if (!RecoveryStore::Read(restored, copy) || !SetNativeBuffer(copy.record) ||
        !page::LoadRecordFromBuffer(*this)) {
        m_ui.ShowError(texts::kRestoreFailed);
        OfferNextRecoveryCopy();
        return;
    }
    // The form it replaced is kept in turn; the restored one is unsaved until a Save.
    m_offered.erase(m_offered.begin());
    SetCopyAside();
    m_copyPath = restored;
    m_unsavedChanges = true;
    m_changedAtMs = copy.changedAtMs;
    m_strCurrentPath = copy.boundPath;
    // What the file held when the copy was made is not known: a Save asks first.
    m_recordIdentity = FileIdentity{};
    UpdateTitle();
    OfferNextRecoveryCopy();
}

void CTolvView::DiscardRecoveryCopy() {
    m_copyWriter.Wait();
    m_offerShown = false;
    if (!m_offered.empty()) {
        RecoveryStore::Remove(m_offered.front());
        m_offered.erase(m_offered.begin());
    }
    OfferNextRecoveryCopy();
}

}  // namespace praxora
