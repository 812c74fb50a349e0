#pragma once

#include "host/host_ui.h"

class wxFrame;

namespace praxora {

class CBusyBar;
class CMainFrame;

// Message boxes, file dialogs, the About box, help and the print preview, with wxWidgets,
// owned by the main frame when there is one.
class CWxHostUi : public IHostUi {
public:
    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    void SetBusyBar(CBusyBar* bar) { m_busyBar = bar; }

    void ShowError(const std::string& message) override;
    void ShowWarning(const std::string& message) override;
    bool AskYesNo(const std::string& question) override;
    bool AskToReplace(const std::string& question) override;
    ChangedFileChoice AskAboutChangedFile(const std::string& question) override;
    bool OfferSaveAs(const std::string& message) override;
    void CallLater(int delayMs, std::function<void()> task) override;
    void SetTitle(const std::string& title) override;
    std::optional<FileDialogChoice> ChooseFile(const FileDialogRequest& request) override;
    void ShowAboutBox() override;
    void FocusForm() override;
    void ShowHelp() override;
    bool ShowPrintPreview(const std::string& pdfPath, const std::string& title,
                          const std::function<void()>& print) override;
    void ShowBusy(const std::string& message, std::function<void()> cancel) override;
    void HideBusy() override;
    void RequestClose() override;

private:
    CMainFrame* m_frame = nullptr;
    CBusyBar* m_busyBar = nullptr;
};

// An exclamation box without owner, for start-up before the main frame exists.
void ShowStartupWarning(const std::string& message);

}  // namespace praxora
