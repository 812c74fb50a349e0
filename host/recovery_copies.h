#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/background_job.h"
#include "host/command_queue.h"
#include "host/form_session.h"

namespace praxora {

class RecoveryStore;
struct RecoveryCopy;

// Recovery copies of a form that no Save has written: kept while the user works, set
// aside when the form is replaced, and offered back in the page one at a time.
class RecoveryCopies {
public:
    // How long after the page reports a change its copy is written.
    static constexpr int kDelayMs = 2000;

    // folder: where copies are kept; the data folder's when unset, none when empty.
    // Delayed writes are posted to queue as tasks.
    RecoveryCopies(FormSession& session, CommandQueue& queue, std::optional<std::string> folder);
    ~RecoveryCopies();
    RecoveryCopies(const RecoveryCopies&) = delete;
    RecoveryCopies& operator=(const RecoveryCopies&) = delete;

    // The page reported a change: a copy is written a little later.
    void NoteFormChanged();
    // Writes only when the page reported a change since the last copy, so it is also
    // what brings the copy up to date before the form is replaced.
    void Write();
    // The form was collected anyway (a Save): the copy gets that text when one is due.
    void KeepIfDue(const std::string& text);
    // After the form was replaced: its copy is set aside, to be offered.
    void SetAside();
    // A Save wrote the form: its copy is no longer needed.
    void FormSaved() { Forget(); }
    // The form holds nothing worth keeping (only the clinic defaults): its copy goes.
    void Forget();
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

    bool HasUnsavedChanges() const { return m_unsavedChanges; }
    bool HasOffers() const { return !m_offered.empty(); }
    // Blocks until the copy being written, if any, is on disk.
    void Wait() { m_writer.Wait(); }

private:
    RecoveryStore* Store();
    // What the page's recovery bar reads: the copy shown, how many were kept, the others
    // listed by patient, file and time (each read once), and what can be undone.
    std::string OfferText(const RecoveryCopy& copy);
    const std::string& Listing(const std::string& path);
    void Keep(const std::string& text);

    FormSession& m_session;
    CommandQueue& m_queue;
    std::optional<std::string> m_folder;

    // Expires with this object, so a late timer does not reach it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<RecoveryStore> m_store;
    // Declared after the store: it goes first, finishing its write while the store lives.
    BackgroundJob m_writer;
    bool m_storeTried = false;
    // The form has changes no Save has written; the copy holds them up to the last write.
    bool m_unsavedChanges = false;
    bool m_copyDue = false;
    bool m_copyScheduled = false;
    std::int64_t m_changedAtMs = 0;
    std::string m_copyPath;
    // Copies set aside, to be offered in the page one at a time (the first is shown).
    std::vector<std::string> m_offered;
    bool m_offerShown = false;
    // Discarded while the bar was open, the last at the back; deleted when it closes.
    std::vector<std::string> m_discarded;
    // The listing of each copy set aside, by path, read when first listed.
    std::map<std::string, std::string> m_listings;
};

}  // namespace praxora
