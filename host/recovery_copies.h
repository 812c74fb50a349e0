#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/form_session.h"

namespace praxora {

class RecordDocument;
class RecoveryStore;
struct RecoveryCopy;

// The recovery bar: copies of forms that no Save has written, set aside when the form was
// replaced (or left by an earlier run), offered back in the page one at a time.
class RecoveryCopies {
public:
    RecoveryCopies(FormSession& session, RecordDocument& document);
    ~RecoveryCopies();
    RecoveryCopies(const RecoveryCopies&) = delete;
    RecoveryCopies& operator=(const RecoveryCopies&) = delete;

    // The form was replaced: what the document kept of it is offered, newest first.
    // lostWork: the form had unsaved work without a copy.
    void SetAside(bool* lostWork = nullptr);
    // Copies a previous run left behind are offered too.
    void OfferOrphans();
    // Shows the next copy set aside, when none is shown and the form page is there.
    void OfferNext();
    // The recovery bar's buttons. A discarded copy is deleted only once the bar closes
    // (CloseBar, or the window's close): until then UndoDiscard offers it again, the last
    // discarded first, so a double click on Discard loses nothing.
    void Restore();
    void Discard();
    void UndoDiscard();
    void CloseBar();
    // The page went away, and the offer it showed with it.
    void PageGone() { m_offerShown = false; }

    bool HasOffers() const { return !m_offered.empty(); }

private:
    // What the page's recovery bar reads: the copy shown, how many were kept, the others
    // listed by patient, file and time (each read once), and what can be undone.
    std::string OfferText(const RecoveryCopy& copy);
    std::string UnreadableOfferText(const std::string& reason) const;
    const std::string& Listing(const std::string& path);

    FormSession& m_session;
    RecordDocument& m_document;
    // Copies set aside, to be offered in the page one at a time (the first is shown).
    std::vector<std::string> m_offered;
    bool m_offerShown = false;
    // Discarded while the bar was open, the last at the back; deleted when it closes.
    std::vector<std::string> m_discarded;
    // The listing of each copy set aside, by path, read when first listed.
    std::map<std::string, std::string> m_listings;
};

}  // namespace praxora
