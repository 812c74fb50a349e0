#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/command_queue.h"
#include "host/commands.h"
#include "host/form_engine.h"
#include "host/form_session.h"
#include "host/host_ui.h"
#include "host/print_commands.h"
#include "host/record_commands.h"
#include "host/record_document.h"
#include "host/recovery_copies.h"
#include "host/script_bridge.h"
#include "host/surgeon_defaults.h"

namespace praxora {

// The form view: everything the host does with the page, without any window code.
// The window that shows the engine (CTolvViewWindow) owns one of these and forwards
// the engine's events to it; menus, keys and command links reach it through PostCommand.
// The commands themselves live in small parts (records, clinic defaults, printing,
// recovery copies) that share one FormSession; the view runs them one at a time.
class CTolvView : public IFormEngineEvents, public IScriptBridge {
public:
    struct Options {
        // Where the page is looked for; the running executable's path when unset.
        std::optional<std::string> executablePath;
        // Where recovery copies are kept; the data folder's when unset, none when empty.
        std::optional<std::string> recoveryFolder;
    };

    CTolvView(IFormEngine& engine, IHostUi& ui, Options options = {});
    ~CTolvView() override;
    CTolvView(const CTolvView&) = delete;
    CTolvView& operator=(const CTolvView&) = delete;

    // First update of the view: starts loading the form page.
    void OnInitialUpdate();
    // True when a navigation to the page was started.
    bool LoadFormPage();

    // The script bridge. All three fail while no page is loaded.
    bool RunScript(const std::string& script) override;
    bool SetNativeBuffer(const std::string& text) override;
    bool GetNativeBuffer(std::string& text) override;

    // Runs a user's command (menu, key, command link) through the queue: now when idle,
    // else after the operation that is running. A command already waiting is not
    // queued again (a held key repeats its command).
    void PostCommand(const Command& command);
    // Runs an operation of the view privately, now or after the one that is running
    // (the view's and the window's own jobs, tests; never merged with user commands).
    void PostTask(CommandQueue::Operation operation);

    // Patient records; the window title follows the file the form is bound to.
    void NewRecord() { m_records.NewRecord(); }
    void OpenRecord() { m_records.OpenRecord(); }
    // Open without the dialog: a dropped file, or one named on the command line. Same
    // checks, messages, title and toast as OpenRecord. True when the form shows it.
    bool OpenRecordFile(const std::string& path) { return m_records.OpenRecordFile(path); }
    // Opens the file with OpenRecordFile once the page has completed its first load,
    // after the silent defaults (a file named on the command line).
    void OpenRecordOnceLoaded(const std::string& path);
    void SaveRecord(bool bSaveAs) { m_records.SaveRecord(bSaveAs); }
    void UpdateTitle() { m_document.UpdateTitle(); }

    // Clinic defaults: the civil surgeon's fields, kept in the data folder.
    void SaveSurgeonDefaults() { m_defaults.Save(); }
    void ApplySurgeonDefaults(bool bAnnounce) { m_defaults.Apply(bAnnounce); }

    // Printing: the page turns into its print packet, then the engine prints it.
    void PreparePrint() { m_printing.PreparePrint(); }
    void Print() { m_printing.Print(); }
    void PrintPreview() { m_printing.PrintPreview(); }

    // Test data, in a form unbound from any file.
    void FillTestData() { m_records.FillTestData(); }
    void ShowAboutBox() { m_ui.ShowAboutBox(); }
    void ShowHelp() { m_ui.ShowHelp(); }
    // Asks the window to close once the current event has been handled.
    void CloseWindow() { m_ui.RequestClose(); }

    // Recovery copies of a form that no Save has written. Writes only when the page
    // reported a change since the last copy, so it is also what brings the copy up to
    // date before the form is replaced.
    void NoteFormChanged() { m_document.NoteFormChanged(); }
    void WriteRecoveryCopy() { m_document.WriteCopy(); }
    void RestoreRecoveryCopy() { m_recovery.Restore(); }
    void DiscardRecoveryCopy() { m_recovery.Discard(); }
    void UndoRecoveryDiscard() { m_recovery.UndoDiscard(); }
    void CloseRecoveryBar() { m_recovery.CloseBar(); }
    bool HasUnsavedChanges() const { return m_document.HasUnsavedChanges(); }
    // Blocks until the copy being written, if any, is on disk.
    void WaitForRecoveryCopy() { m_document.WaitForCopy(); }

    // Closing: the window is destroyed only once no operation runs. Operations already
    // waiting run first, then the form's recovery copy is brought up to date; commands
    // that arrive afterwards are dropped. destroy is called once, when it is safe.
    void RequestClose(std::function<void()> destroy);

    // Told after each completed document, once the defaults have been applied
    // (the start-up benchmark's probe).
    void SetDocumentCompleteListener(std::function<void(const std::string& url)> listener);

    // The engine's events (form_engine.h): all but the first arrive from the event loop.
    bool OnBeforeNavigate(const std::string& url) override;
    void OnNavigationRefused(const std::string& url) override;
    void OnDocumentComplete(const std::string& url) override;
    void OnPageProcessEnded() override;
    void OnPrintProgress(PrintProgress progress) override { m_printing.OnPrintProgress(progress); }

    const std::string& CurrentPath() const { return m_document.Path(); }
    const RecordDocument& Document() const { return m_document; }
    bool IsBusy() const { return m_queue.IsBusy(); }

private:
    // Runs a command now, inside the queue.
    void RunNow(const Command& command) { command.run(*this); }
    // Computed once: the program's folder does not change while it runs.
    const std::string& FormPageUrl();
    bool IsFormPageUrl(const std::string& url);
    // A record file dropped on the window arrives as a navigation to its address.
    std::string DroppedRecordPath(const std::string& url) const;
    // Runs the command of a link the page itself followed; a link that arrived any other
    // way (dropped text) commands nothing.
    void RunPageCommand(const Command& command);
    // The form went away with its page (a crash, or a load the host did not start): the
    // form comes back bound to its record, with its unsaved work offered.
    void FormLost();
    std::optional<std::string> m_formPageUrl;

    IFormEngine& m_engine;
    IHostUi& m_ui;
    Options m_options;
    CommandQueue m_queue;
    std::function<void(const std::string&)> m_documentCompleteListener;

    // A file to open after the page's next completed load; empty when none.
    std::string m_pendingOpenPath;
    bool m_firstLoadDone = false;
    // The host started loading the form page and its load has not completed: the only
    // load of the page that is let through.
    bool m_hostLoadPending = false;
    // The form went away: the next completed load tells the user and offers the copy.
    bool m_reloadingAfterCrash = false;
    // What the next completed load after a loss says beyond its first sentence.
    std::string m_lossDetails;

    // Declared in this order: each part is made from those above it.
    FormSession m_session;
    RecordDocument m_document;
    RecoveryCopies m_recovery;
    SurgeonDefaults m_defaults;
    RecordCommands m_records;
    PrintCommands m_printing;
};

}  // namespace praxora
