// Recovery copies: whatever the form held that no Save has written is kept in a private
// copy, and offered back after New, Open, a crashed page or the next start.
#include "host/recovery_copies.h"

#include <utility>

#include "host/host_texts.h"
#include "host/json_text.h"
#include "host/message_format.h"
#include "host/page_contract.h"
#include "host/record_document.h"
#include "host/record_file_name.h"
#include "storage/paths.h"
#include "storage/recovery_store.h"

namespace praxora {

namespace {

// The other copies the bar lists, at most this many by name.
constexpr size_t kListedCopies = 10;

// One of the others, as the bar lists it: when, which file, whose.
std::string ListingOf(const std::string& path) {
    RecoveryCopy copy;
    const bool readable = RecoveryStore::Read(path, copy);
    const RecordPatient patient = PatientOfRecord(copy.record);
    std::string text = "{\"changed\":" + std::to_string(readable ? copy.changedAtMs : 0);
    text += ",\"file\":" + JsonQuoted(copy.boundPath);
    text += ",\"family\":" + JsonQuoted(patient.familyName);
    text += ",\"given\":" + JsonQuoted(patient.givenName) + "}";
    return text;
}

}  // namespace

// Why a kept copy cannot be restored, as the bar says it.
std::string UnreadableReason(RecoveryReadCause cause, std::uint64_t size) {
    switch (cause) {
        case RecoveryReadCause::Foreign:
            return texts::kCopyForeign;
        case RecoveryReadCause::TooLarge: {
            const std::uint64_t mebibytes = (size + (1u << 20) - 1) >> 20;
            return FormatMessageText(texts::kCopyTooLarge, {std::to_string(mebibytes) + " MiB"});
        }
        case RecoveryReadCause::NotACopy:
            return texts::kCopyDamaged;
        default:
            return texts::kCopyUnreadable;
    }
}

std::string RecoveryCopies::UnreadableOfferText(const std::string& reason) const {
    std::string text = "{\"discarded\":" + std::to_string(m_discarded.size());
    text += ",\"kept\":" + std::to_string(m_offered.size());
    text += ",\"unreadable\":" + JsonQuoted(reason) + "}";
    return text;
}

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
    text += ",\"file\":" + JsonQuoted(copy.boundPath);
    text += ",\"kept\":" + std::to_string(offered.size());
    text += ",\"others\":[";
    for (size_t i = 1; i < offered.size() && i <= kListedCopies; ++i) {
        text += i > 1 ? "," : "";
        text += Listing(offered[i]);
    }
    text += "],\"record\":" + JsonQuoted(copy.record) + "}";
    return text;
}

RecoveryCopies::RecoveryCopies(FormSession& session, RecordDocument& document)
    : m_session(session), m_document(document) {}

RecoveryCopies::~RecoveryCopies() = default;

void RecoveryCopies::SetAside(bool* lostWork) {
    const std::string copy = m_document.SetAside(lostWork);
    if (!copy.empty()) {
        m_listings.erase(copy);  // written to since it was last listed
        m_offered.insert(m_offered.begin(), copy);
        m_offerShown = false;  // the newest is shown first
    }
}

void RecoveryCopies::OfferOrphans() {
    if (RecoveryStore* store = m_document.Store()) {
        for (std::string& path : store->AdoptOrphans()) {
            m_offered.push_back(std::move(path));
        }
    }
}

void RecoveryCopies::OfferNext() {
    m_document.WaitForCopy();
    while (!m_offerShown && m_session.formShown && !m_offered.empty()) {
        RecoveryCopy copy;
        std::uint64_t size = 0;
        const RecoveryReadCause cause = RecoveryStore::Read(m_offered.front(), copy, size);
        if (cause == RecoveryReadCause::Missing) {
            m_offered.erase(m_offered.begin());  // gone meanwhile: nothing to offer
            continue;
        }
        // One that cannot be read is still offered, for Discard, with why: never kept
        // on disk unseen, nor deleted unasked.
        const std::string text = cause == RecoveryReadCause::None
                                     ? OfferText(copy)
                                     : UnreadableOfferText(UnreadableReason(cause, size));
        m_offerShown = m_session.bridge.SetNativeBuffer(text) &&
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
    m_document.WriteCopy();
    m_document.WaitForCopy();
    if (!RecoveryStore::Read(restored, copy) || !m_session.bridge.SetNativeBuffer(copy.record) ||
        !page::LoadRecordFromBuffer(m_session.bridge)) {
        m_session.ui.ShowError(texts::kRestoreFailed);
        OfferNext();
        return;
    }
    // The form it replaced is kept in turn; the restored one is unsaved until a Save.
    m_offered.erase(m_offered.begin());
    SetAside();
    // A copy names the file it was bound to; one this window never opened or saved (an
    // earlier run's, or a planted one) is bound to it only when the user says so, or a
    // Save could write the form over any file.
    std::string boundPath = copy.boundPath;
    if (!boundPath.empty() && !m_document.WasOpenedHere(boundPath) &&
        !m_session.ui.AskYesNo(FormatMessageText(texts::kRestoreBindQuestion, {boundPath}))) {
        boundPath.clear();
    }
    m_document.Restored(boundPath, restored, copy.changedAtMs);
    m_document.UpdateTitle();
    OfferNext();
}

void RecoveryCopies::Discard() {
    m_document.WaitForCopy();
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
