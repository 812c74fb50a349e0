#pragma once

#include <wx/app.h>

#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/wx_host_ui.h"

class wxFileHistory;

namespace praxora {

class CMainFrame;

class CTolvApp : public wxApp {
public:
    CTolvApp();
    ~CTolvApp() override;

    bool OnInit() override;
    int OnExit() override;

private:
    void OnFirstPageLoaded();
    void WriteStartupProbe();

    CommandLine m_commandLine;
    // The record named on the command line, until the first page has loaded.
    std::string m_startupRecordPath;
    CWxHostUi m_ui;
    std::unique_ptr<wxFileHistory> m_recentFiles;
    CMainFrame* m_frame = nullptr;
};

}  // namespace praxora
