#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/file_dialog.h"

namespace praxora {

// What the view needs of the windows around it: message boxes, file choosers, the
// title, the About box, help, the print preview and closing. The real one is made of
// wxWidgets windows owned by the main frame; tests use a recording fake.
// The answers to a record file that changed on disk since it was read or written.
enum class ChangedFileChoice { Overwrite, SaveAs, Reload, Cancel };

class IHostUi {
public:
    virtual ~IHostUi() = default;

    // A modal message with an error icon and one OK button.
    virtual void ShowError(const std::string& message) = 0;

    // A modal message with a warning icon and one OK button.
    virtual void ShowWarning(const std::string& message) = 0;

    // A modal question with Yes and No (the default); true for Yes.
    virtual bool AskYesNo(const std::string& question) = 0;

    // A modal question with "Replace" and "Cancel" (the default, also for Return and
    // Escape); true for Replace.
    virtual bool AskToReplace(const std::string& question) = 0;

    // A modal question with "Overwrite", "Save As...", "Reload" and "Cancel" (the default).
    virtual ChangedFileChoice AskAboutChangedFile(const std::string& question) = 0;

    // A modal message with an error icon, "Save As..." and "Cancel" (the default); true
    // for Save As.
    virtual bool OfferSaveAs(const std::string& message) = 0;

    // Runs the task on the UI thread once, after about delayMs, from the event loop.
    virtual void CallLater(int delayMs, std::function<void()> task) = 0;

    // Sets the main window's title; dropped when there is no main window.
    virtual void SetTitle(const std::string& title) = 0;

    // A modal file chooser; nothing when the user cancels.
    virtual std::optional<FileDialogChoice> ChooseFile(const FileDialogRequest& request) = 0;

    // Gives the page the keyboard (the toolkit's focus on the engine's window), so keys
    // typed next land in the page's focused field.
    virtual void FocusForm() = 0;

    // The modal About box.
    virtual void ShowAboutBox() = 0;

    // The program's short help page, from the program itself, beside the main window.
    virtual void ShowHelp() = 0;

    // Shows the pages of a PDF modally, maximized like the main window, under title;
    // print reopens the print dialog for them. False, showing nothing, when the file
    // cannot be read as a PDF with pages.
    virtual bool ShowPrintPreview(const std::string& pdfPath, const std::string& title,
                                  const std::function<void()>& print) = 0;

    // Says that a long operation runs, with a way to cancel it: shown only once the
    // operation has taken a moment, with Cancel and the Escape key calling cancel once.
    // The window stays usable meanwhile. HideBusy ends it.
    virtual void ShowBusy(const std::string& message, std::function<void()> cancel) = 0;
    virtual void HideBusy() = 0;

    // Asks the main window to close once the current event has been handled.
    virtual void RequestClose() = 0;
};

}  // namespace praxora
