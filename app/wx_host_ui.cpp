/*
 * Carries out the host's requests for message boxes, file dialogs, the About box, help, the print
 * preview and delayed tasks with wxWidgets. Each dialog is parented to the frame given to
 * SetFrame, which is null until it is set. Each dialog reports the user's answer as a bool, an
 * enum or an optional. Title, focus, busy and close requests do nothing until the frame or busy
 * bar has been set. Texts arrive as UTF-8 and are converted with wxString::FromUTF8, and chosen
 * paths go back as UTF-8.
 */
#include "app/wx_host_ui.h"

#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <utility>

#include "app/about_box.h"
#include "app/app_texts.h"
#include "app/busy_bar.h"
#include "app/file_dialog_toolkit.h"
#include "app/help_window.h"
#include "app/main_frame.h"
#include "app/preview/print_preview_dialog.h"

namespace praxora {

namespace {

// wxWidgets' wildcard: the pairs joined by "|", without the closing bar.
wxString Wildcard(const std::vector<FileFilter>& filters) {
    wxString wildcard;
    for (const FileFilter& filter : filters) {
        // A bar goes only between pairs, so the filters {"Records", "*.txt"} and {"All files",
        // "*.*"} give "Records|*.txt|All files|*.*", and an empty list gives an empty wildcard.
        if (!wildcard.empty()) {
            wildcard += '|';
        }
        wildcard +=
            wxString::FromUTF8(filter.description) + '|' + wxString::FromUTF8(filter.patterns);
    }
    return wildcard;
}

}  // namespace

void CWxHostUi::ShowError(const std::string& message) {
    wxMessageBox(wxString::FromUTF8(message), texts::kAppTitle, wxOK | wxICON_ERROR, m_frame);
}

void CWxHostUi::ShowWarning(const std::string& message) {
    wxMessageBox(wxString::FromUTF8(message), texts::kAppTitle, wxOK | wxICON_EXCLAMATION, m_frame);
}

// With wxNO_DEFAULT, Enter answers No, and any answer other than Yes returns false.
bool CWxHostUi::AskYesNo(const std::string& question) {
    wxMessageDialog dialog(m_frame, wxString::FromUTF8(question), texts::kAppTitle,
                           wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    return dialog.ShowModal() == wxID_YES;
}

bool CWxHostUi::AskToReplace(const std::string& question) {
    // Ours rather than the file chooser's, whose default answer replaces the file.
    wxMessageDialog dialog(m_frame, wxString::FromUTF8(question), texts::kAppTitle,
                           wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
    // Cancel is the default button, so Enter or Escape keeps the file, and only the Replace button
    // returns true.
    dialog.SetOKCancelLabels("&Replace", "Cancel");
    return dialog.ShowModal() == wxID_OK;
}

ChangedFileChoice CWxHostUi::AskAboutChangedFile(const std::string& question) {
    wxMessageDialog dialog(m_frame, wxString::FromUTF8(question), texts::kAppTitle,
                           wxYES_NO | wxCANCEL | wxHELP | wxCANCEL_DEFAULT | wxICON_WARNING);
    // Four answers are needed, so the Help button is relabelled Reload. Cancel, Escape or closing
    // the box all reach the default branch and return Cancel.
    dialog.SetYesNoCancelLabels("&Overwrite", "Save &As...", "Cancel");
    dialog.SetHelpLabel("&Reload");
    switch (dialog.ShowModal()) {
        case wxID_YES:
            return ChangedFileChoice::Overwrite;
        case wxID_NO:
            return ChangedFileChoice::SaveAs;
        case wxID_HELP:
            return ChangedFileChoice::Reload;
        default:
            return ChangedFileChoice::Cancel;
    }
}

bool CWxHostUi::OfferSaveAs(const std::string& message) {
    wxMessageDialog dialog(m_frame, wxString::FromUTF8(message), texts::kAppTitle,
                           wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_ERROR);
    // True only when Save As is pressed; Cancel is the default button.
    dialog.SetOKCancelLabels("Save &As...", "Cancel");
    return dialog.ShowModal() == wxID_OK;
}

// The timer is created with new and has no owner, so it must free itself when it fires.
void CWxHostUi::CallLater(int delayMs, std::function<void()> task) {
    // A one-shot timer that deletes itself once it has run the task.
    class OneShot : public wxTimer {
    public:
        explicit OneShot(std::function<void()> task) : m_task(std::move(task)) {}
        void Notify() override {
            // The task is moved out before delete this, because deleting the timer destroys
            // m_task. Running the task afterwards means a task that calls CallLater again never
            // touches the freed timer.
            auto task = std::move(m_task);
            delete this;
            task();
        }

    private:
        std::function<void()> m_task;
    };
    (new OneShot(std::move(task)))->StartOnce(delayMs);
}

void CWxHostUi::SetTitle(const std::string& title) {
    // Before SetFrame has been called, the title request is dropped.
    if (m_frame != nullptr) {
        m_frame->SetTitle(wxString::FromUTF8(title));
    }
}

std::optional<FileDialogChoice> CWxHostUi::ChooseFile(const FileDialogRequest& request) {
    const bool opening = request.kind == FileDialogRequest::Kind::Open;
    // A Patients folder that could not be made still gives the user a place to start.
    wxString folder = wxString::FromUTF8(request.initialFolder);
    if (!wxDirExists(folder)) {
        folder = wxGetHomeDir();
    }
    // No overwrite prompt: the command asks itself, once the name is final.
    const long style = opening ? (wxFD_OPEN | wxFD_FILE_MUST_EXIST) : wxFD_SAVE;
    wxFileDialog dialog(m_frame, opening ? "Open Patient Record" : "Save Patient Record", folder,
                        wxString::FromUTF8(request.proposedName), Wildcard(request.filters), style);
    AddFileDialogPlaces(dialog, request.places);
    // Cancelling the dialog returns nullopt, so the caller can tell a cancel from a chosen path.
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    KeepOutOfRecentDocuments(dialog.GetPath().utf8_string());
    // std::max turns a negative filter index into 0 before the cast to size_t, so it cannot wrap
    // to a huge number.
    return FileDialogChoice{dialog.GetPath().utf8_string(),
                            static_cast<size_t>(std::max(0, dialog.GetFilterIndex()))};
}

void CWxHostUi::FocusForm() {
    if (m_frame != nullptr) {
        m_frame->FocusPage();
    }
}

void CWxHostUi::ShowAboutBox() {
    praxora::ShowAboutBox(m_frame);
}

void CWxHostUi::ShowHelp() {
    ShowHelpWindow(m_frame);
}

bool CWxHostUi::ShowPrintPreview(const std::string& pdfPath, const std::string& title,
                                 const std::function<void()>& print) {
    auto document = OpenPdfDocument(pdfPath);
    // Returns false without showing anything when the PDF cannot be opened or has no pages, so the
    // caller can report the failure itself.
    if (!document || document->PageCount() == 0) {
        return false;
    }
    // wxConfigBase::Get(false) hands over the current global settings object without creating one
    // when none exists.
    CPrintPreviewDialog dialog(m_frame, std::move(document), print, wxConfigBase::Get(false));
    dialog.SetTitle(wxString::FromUTF8(title));
    // As large as the main window, which starts maximized: the pages are read, not glanced at.
    dialog.Maximize();
    dialog.ShowModal();
    return true;
}

void CWxHostUi::ShowBusy(const std::string& message, std::function<void()> cancel) {
    // Until SetBusyBar has been called, busy requests are ignored and the cancel callback is
    // dropped.
    if (m_busyBar != nullptr) {
        m_busyBar->Start(wxString::FromUTF8(message), std::move(cancel));
    }
}

void CWxHostUi::HideBusy() {
    if (m_busyBar != nullptr) {
        m_busyBar->Stop();
    }
}

void CWxHostUi::RequestClose() {
    if (m_frame != nullptr) {
        wxFrame* frame = m_frame;
        // Close is posted with CallAfter instead of being called here, so the frame closes after
        // the current event handler has returned. The frame pointer is copied into the lambda for
        // that later call.
        frame->CallAfter([frame] { frame->Close(); });
    }
}

void ShowStartupWarning(const std::string& message) {
    wxMessageBox(wxString::FromUTF8(message), texts::kAppTitle, wxOK | wxICON_EXCLAMATION);
}

}  // namespace praxora
