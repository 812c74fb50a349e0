#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/background_job.h"
#include "host/command_queue.h"
#include "host/commands.h"
#include "host/form_engine.h"
#include "host/host_ui.h"
#include "host/script_bridge.h"
#include "storage/file_identity.h"

namespace praxora {

class RecoveryStore;

// The form view: everything the host does with the page, without any window code.
// The window that shows the engine (CTolvViewWindow) owns one of these and forwards
// the engine's events to it; menus, keys and command links reach it through Execute.
class CTolvView : public IFormEngineEvents, public IScriptBridge {
public:
    struct Options {
        // Where the page is looked for; the running executable's path when unset.
        std::optional<std::string> executablePath;
        // Where recovery copies are kept; the data folder's when unset, none when empty.
        std::optional<std::string> recoveryFolder;
    };

    // How long after the page reports a change its recovery copy is written.
    static constexpr int kRecoveryDelayMs = 2000;

    CTolvView(IFormEngine& engine, IHostUi& ui, Options options = {});
    ~CTolvView() override;
    CTolvView(const CTolvView&) = delete;
    CTolvView& operator=(const CTolvView&) = delete;

    // First update of the view: starts loading the form page.
    void OnInitialUpdate();
    // True when a navigation to the page was started.
    bool LoadFormPage();

    // The script bridge. All four fail (false / NoDocument) while no page is loaded.
    bool RunScript(const std::string& script) override;
    ElementLookupStatus GetNativeBufferElement(BufferElementInfo* element);
    bool SetNativeBuffer(const std::string& text) override;
    bool GetNativeBuffer(std::string& text) override;

    // Runs a user's command (menu, key, command link) through the queue: now when idle,
    // else after the operation that is running.
    void Execute(Command command);

    // Patient records; the window title follows the file the form is bound to.
    void NewRecord();
    void OpenRecord();
    // Open without the dialog: a dropped file, or one named on the command line. Same
    // checks, messages, title and toast as OpenRecord. True when the form shows it.
    bool OpenRecordFile(const std::string& path);
    // Opens the file with OpenRecordFile once the page has completed its first load,
    // after the silent defaults (a file named on the command line).
    void OpenRecordOnceLoaded(const std::string& path);
    void SaveRecord(bool bSaveAs);
    void UpdateTitle();

    // Clinic defaults: the civil surgeon's fields, kept in the data folder.
    void SaveSurgeonDefaults();
    void ApplySurgeonDefaults(bool bAnnounce);

    // Printing: the page turns into its print packet, then the engine prints it.
    void PreparePrint();
    void Print();
    void PrintPreview();

    void FillTestData();

    // Recovery copies of a form that no Save has written. Writes only when the page
    // reported a change since the last copy, so it is also what brings the copy up to
    // date before the form is replaced.
    void WriteRecoveryCopy();
    void RestoreRecoveryCopy();
    void DiscardRecoveryCopy();
    bool HasUnsavedChanges() const { return m_unsavedChanges; }
    // Blocks until the copy being written, if any, is on disk.
    void WaitForRecoveryCopy() { m_copyWriter.Wait(); }

    // Closing: the window is destroyed only once no operation runs. Operations already
    // waiting run first, then the form's recovery copy is brought up to date; commands
    // that arrive afterwards are dropped. destroy is called once, when it is safe.
    void RequestClose(std::function<void()> destroy);

    // Told after each completed document, once the defaults have been applied
    // (the start-up benchmark's probe).
    void SetDocumentCompleteListener(std::function<void(const std::string& url)> listener);

    bool OnBeforeNavigate(const std::string& url) override;
    void OnDocumentComplete(const std::string& url) override;
    void OnPageProcessEnded() override;

    const std::string& CurrentPath() const { return m_strCurrentPath; }
    bool IsBusy() const { return m_queue.IsBusy(); }

    // Runs an operation of the view privately, now or after the one that is running
    // (tests and the window's own jobs; never merged with user commands).
    void ExecuteCommand(CommandQueue::Operation operation);

private:
    void Run(Command command);
    void HandleAppCommand(const std::string& word);
    std::optional<std::string> ChooseRecordFile(FileDialogRequest::Kind kind);
    // Computed once: the program's folder does not change while it runs.
    const std::string& FormPageUrl();
    bool IsFormPageUrl(const std::string& url);
    std::optional<std::string> m_formPageUrl;

    // Recovery bookkeeping.
    RecoveryStore* Recovery();
    void NoteFormChanged();
    void KeepRecoveryText(const std::string& text);
    // After it was replaced: the copy is set aside, to be offered.
    void SetCopyAside();
    void FormSaved();
    void OfferNextRecoveryCopy();
    void OfferOrphanedCopies();

    IFormEngine& m_engine;
    IHostUi& m_ui;
    Options m_options;
    CommandQueue m_queue;
    std::function<void(const std::string&)> m_documentCompleteListener;

    // Full path of the record file the form shows; empty while it has none.
    std::string m_strCurrentPath;

    // The bound file as it was last read or written here; a Save over it checks first
    // that nobody changed it since.
    FileIdentity m_recordIdentity;

    // A file to open after the page's next completed load; empty when none.
    std::string m_pendingOpenPath;
    // The form page has completed loading and its process runs.
    bool m_formShown = false;
    bool m_firstLoadDone = false;
    // The page's process ended: the next completed load tells the user and offers the copy.
    bool m_reloadingAfterCrash = false;

    // Expires with the view, so a late timer does not reach it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<RecoveryStore> m_recovery;
    // Declared after the store: it goes first, finishing its write while the store lives.
    BackgroundJob m_copyWriter;
    bool m_recoveryTried = false;
    // The form has changes no Save has written; the copy holds them up to the last write.
    bool m_unsavedChanges = false;
    bool m_copyDue = false;
    bool m_copyScheduled = false;
    std::int64_t m_changedAtMs = 0;
    std::string m_copyPath;
    // Copies set aside, to be offered in the page one at a time (the first is shown).
    std::vector<std::string> m_offered;
    bool m_offerShown = false;
};

}  // namespace praxora
