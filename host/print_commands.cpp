#include "host/print_commands.h"

#include "host/host_texts.h"
#include "host/page_contract.h"
#include "storage/data_folders.h"
#include "storage/paths.h"
#include "storage/scratch_folder.h"

namespace praxora {

namespace {

// A printed file is named after the record, beside it, so one packet does not replace
// another; a form without a file gets the name the Save dialog proposes, in its folder.
PrintFileProposal ProposalFor(const std::string& recordPath) {
    if (recordPath.empty()) {
        return {texts::kProposedPrintName, GetPatientsFolder()};
    }
    std::string name = FileNameOf(recordPath);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return {name, RemoveLastComponent(recordPath)};
}

}  // namespace

void PrintCommands::PreparePrint() {
    // A page without a packet still prints what it displays.
    page::PreparePrintPacket(m_session.bridge);
}

void PrintCommands::Print() {
    PreparePrint();
    m_engine.PrintWithDialog(ProposalFor(m_session.currentPath));
    // Printed or cancelled, the user goes on in the form where they were.
    page::ClosePrintPacket(m_session.bridge);
}

void PrintCommands::PrintPreview() {
    PreparePrint();
    bool shown = false;
    {
        // The PDF holds patient data: it lives in a private folder for as long as the
        // preview is open and goes with it.
        const ScratchFolder folder;
        if (!folder.Path().empty()) {
            const std::string pdfPath = JoinPath(folder.Path(), "preview.pdf");
            shown = m_engine.PrintToPdf(pdfPath) &&
                    m_session.ui.ShowPrintPreview(pdfPath, [this] { Print(); });
        }
    }
    page::ClosePrintPacket(m_session.bridge);
    if (!shown) {
        m_session.ui.ShowError(texts::kPreviewFailed);
    }
}

}  // namespace praxora
