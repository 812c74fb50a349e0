// Recovery copies: whatever the form held that no Save has written is kept in a private
// copy, and offered back after New, Open, a crashed page or the next start.
#include "host/recovery_copies.h"

#include <chrono>
#include <utility>

#include "host/host_texts.h"
#include "host/json_text.h"
#include "host/page_contract.h"
#include "host/record_file_name.h"
#include "storage/paths.h"
#include "storage/recovery_store.h"

namespace praxora {

namespace {

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The other copies the bar lists, at most this many by name.
constexpr size_t kListedCopies = 10;

// One of the others, as the bar lists it: when, which file, whose.
std::string ListingOf(const std::string& path) {
    RecoveryCopy copy;
    const bool readable = RecoveryStore::Read(path, copy);
    const RecordPatient patient = PatientOfRecord(copy.record);
    std::string text = "{\"changed\":" + std::to_string(readable ? copy.changedAtMs : 0);
    text += ",\"file\":" + JsonQuoted(FileNameOf(copy.boundPath));
    text += ",\"family\":" + JsonQuoted(patient.familyName);
    text += ",\"given\":" + JsonQuoted(patient.givenName) + "}";
    return text;
}

}  // namespace

// A copy set aside does not change until it is restored, so each is read for the
// listing once, not every time the bar is shown (a copy may be megabytes).
const std::string& RecoveryCopies::Listing(const std::string& path) {
    auto found = m_listings.find(path);
    if (found == m_listings.end()) {
        found = m_listings.emplace(path, ListingOf(path)).first;
    }
    return found->second;
}

// The record itself goes along: the page finds the patient's name in it.
std::string RecoveryCopies::OfferText(const RecoveryCopy& copy) {
    const std::vector<std::string>& offered = m_offered;
    const size_t discarded = m_discarded.size();
    std::string text = "{\"discarded\":" + std::to_string(discarded);
    text += ",\"changed\":" + std::to_string(copy.changedAtMs);
    text += ",\"file\":" + JsonQuoted(FileNameOf(copy.boundPath));
    text += ",\"kept\":" + std::to_string(offered.size());
    text += ",\"others\":[";
    for (size_t i = 1; i < offered.size() && i <= kListedCopies; ++i) {
        text += i > 1 ? "," : "";
        text += Listing(offered[i]);
    }
    text += "],\"record\":" + JsonQuoted(copy.record) + "}";
    return text;
}

RecoveryCopies::RecoveryCopies(FormSession& session, CommandQueue& queue,
                               std::optional<std::string> folder)
    : m_session(session), m_queue(queue), m_folder(std::move(folder)) {}

RecoveryCopies::~RecoveryCopies() = default;

RecoveryStore* RecoveryCopies::Store() {
    if (!m_storeTried) {
        m_storeTried = true;
        auto store = std::make_unique<RecoveryStore>(m_folder.value_or(GetRecoveryFolder()));
        if (store->Open()) {
            m_store = std::move(store);
        }
    }
    return m_store.get();
}

void RecoveryCopies::NoteFormChanged() {
    m_unsavedChanges = true;
    m_copyDue = true;
    m_changedAtMs = NowMs();
    if (m_copyScheduled) {
        return;
    }
    m_copyScheduled = true;
    std::weak_ptr<bool> alive = m_alive;
    m_session.ui.CallLater(kDelayMs, [this, alive] {
        if (alive.expired()) {
            return;  // the view is gone
        }
        m_copyScheduled = false;
        m_queue.Submit([this] { Write(); });
    });
}

void RecoveryCopies::Write() {
    // Nothing changed since the last copy: the form is not collected again.
    if (!m_unsavedChanges || !m_copyDue || Store() == nullptr) {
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

void RecoveryCopies::KeepIfDue(const std::string& text) {
    if (m_copyDue) {
        Keep(text);
    }
}

void RecoveryCopies::Keep(const std::string& text) {
    RecoveryStore* store = Store();
    if (store == nullptr || !m_unsavedChanges) {
        return;
    }
    if (m_copyPath.empty()) {
        m_copyPath = store->NewCopyPath();
    }
    // The file is written off the UI thread (a large record takes tens of milliseconds);
    // every later use of a copy waits for it first.
    m_copyDue = false;
    m_writer.Start([store, path = m_copyPath,
                    copy = RecoveryCopy{m_session.currentPath, m_changedAtMs, text}] {
        store->Write(path, copy);
    });
}

void RecoveryCopies::SetAside() {
    if (m_unsavedChanges && !m_copyPath.empty()) {
        m_listings.erase(m_copyPath);  // written to since it was last listed
        m_offered.insert(m_offered.begin(), m_copyPath);
        m_offerShown = false;  // the newest is shown first
    }
    m_copyPath.clear();
    m_unsavedChanges = false;
    m_copyDue = false;
}

void RecoveryCopies::Forget() {
    m_writer.Wait();
    if (!m_copyPath.empty()) {
        RecoveryStore::Remove(m_copyPath);
        m_copyPath.clear();
    }
    m_unsavedChanges = false;
    m_copyDue = false;
}

void RecoveryCopies::OfferOrphans() {
    if (RecoveryStore* store = Store()) {
        for (std::string& path : store->AdoptOrphans()) {
            m_offered.push_back(std::move(path));
        }
    }
}

void RecoveryCopies::OfferNext() {
    m_writer.Wait();
    while (!m_offerShown && m_session.formShown && !m_offered.empty()) {
        RecoveryCopy copy;
        if (!RecoveryStore::Read(m_offered.front(), copy)) {
            m_offered.erase(m_offered.begin());  // unreadable: nothing to offer
            continue;
        }
        m_offerShown = m_session.bridge.SetNativeBuffer(OfferText(copy)) &&
                       page::OfferRecoveryFromBuffer(m_session.bridge);
        return;
    }
    // Nothing left to offer, but a Discard can still be taken back.
    if (!m_offerShown && m_session.formShown && !m_discarded.empty()) {
        const std::string text = "{\"discarded\":" + std::to_string(m_discarded.size()) + "}";
        m_offerShown = m_session.bridge.SetNativeBuffer(text) &&
                       page::OfferRecoveryFromBuffer(m_session.bridge);
    }
}

void RecoveryCopies::Restore() {
    m_offerShown = false;
    if (m_offered.empty()) {
        return;
    }
    const std::string restored = m_offered.front();
    RecoveryCopy copy;
    Write();
    m_writer.Wait();
    if (!RecoveryStore::Read(restored, copy) || !m_session.bridge.SetNativeBuffer(copy.record) ||
        !page::LoadRecordFromBuffer(m_session.bridge)) {
        m_session.ui.ShowError(texts::kRestoreFailed);
        OfferNext();
        return;
    }
    // The form it replaced is kept in turn; the restored one is unsaved until a Save.
    m_offered.erase(m_offered.begin());
    SetAside();
    m_copyPath = restored;
    m_unsavedChanges = true;
    m_changedAtMs = copy.changedAtMs;
    // What the file held when the copy was made is not known: a Save asks first.
    m_session.Bind(copy.boundPath, FileIdentity{});
    m_session.UpdateTitle();
    OfferNext();
}

void RecoveryCopies::Discard() {
    m_writer.Wait();
    m_offerShown = false;
    if (!m_offered.empty()) {
        m_discarded.push_back(m_offered.front());
        m_offered.erase(m_offered.begin());
    }
    OfferNext();
}

void RecoveryCopies::UndoDiscard() {
    m_offerShown = false;
    if (!m_discarded.empty()) {
        m_offered.insert(m_offered.begin(), m_discarded.back());
        m_discarded.pop_back();
    }
    OfferNext();
}

void RecoveryCopies::CloseBar() {
    for (const std::string& path : m_discarded) {
        RecoveryStore::Remove(path);
        m_listings.erase(path);
    }
    m_discarded.clear();
    // The page hides its bar itself; copies not yet chosen stay on disk, for the next start.
    m_offerShown = false;
}

}  // namespace praxora
