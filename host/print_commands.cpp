#include "host/print_commands.h"

#include <optional>
#include <string>

#include "host/engine_backend.h"
#include "host/engine_policy.h"
#include "host/host_texts.h"
#include "host/page_contract.h"
#include "host/print_file_name.h"
#include "host/window_title.h"
#include "storage/data_folders.h"
#include "storage/paths.h"
#include "storage/scratch_folder.h"

namespace praxora {

namespace {

// A stretch of printing the user may cancel: the busy bar is up, and the engine's waits
// end at the user's Cancel. The page itself cannot be interrupted; it finishes what it
// was doing while the host stops waiting for it.
class CancellableStretch {
public:
    CancellableStretch(IHostUi& ui, IFormEngine& engine, const std::string& message)
        : m_ui(ui), m_engine(engine) {
        m_engine.SetWaitStop(&m_cancelled);
        m_ui.ShowBusy(message, [this] { m_cancelled = true; });
    }
    ~CancellableStretch() {
        ReleaseStop();
        m_ui.HideBusy();
    }
    CancellableStretch(const CancellableStretch&) = delete;
    CancellableStretch& operator=(const CancellableStretch&) = delete;

    bool Cancelled() const { return m_cancelled; }
    // The waits that follow run to their end again; the bar stays until the stretch ends.
    void ReleaseStop() { m_engine.SetWaitStop(nullptr); }

private:
    IHostUi& m_ui;
    IFormEngine& m_engine;
    bool m_cancelled = false;
};

// After a Cancel: the form comes back once the page has finished its packet, with the
// bar up until then.
void ReturnAfterCancel(CancellableStretch& stretch, IScriptBridge& bridge) {
    stretch.ReleaseStop();
    page::ClosePrintPacket(bridge);
}

std::chrono::milliseconds g_dialogBound = engine_bounds::kPrintDialog;
std::chrono::milliseconds g_jobBound = engine_bounds::kPrintJob;

}  // namespace

void PrintCommands::SetPrintBoundsForTesting(std::chrono::milliseconds dialog,
                                             std::chrono::milliseconds job) {
    g_dialogBound = dialog;
    g_jobBound = job;
}

void PrintCommands::OnPrintProgress(PrintProgress progress) {
    // Any word from the print means its dialog has closed.
    m_dialogClosed = true;
    if (progress != PrintProgress::JobSent) {
        m_printEnded = true;
    }
}

void PrintCommands::AwaitPrintEnd() {
    // An engine whose dialog holds the caller has closed it by now and its outcome is on
    // its way; others keep the dialog open while we wait.
    if (m_engine.WaitUntil(m_dialogClosed, g_dialogBound) != WaitOutcome::Finished ||
        m_printEnded) {
        return;
    }
    // Once the dialog has sent the job, the bar says so until the job is handed on.
    CancellableStretch sending(m_session.ui, m_engine, texts::kSendingPrint);
    m_engine.WaitUntil(m_printEnded, g_jobBound);
}

bool PrintCommands::PreparePrint() {
    // A page without a packet (its script threw) still prints what it displays; a page
    // that did not finish its packet in time is not printed half made.
    return page::PreparePrintPacket(m_session.bridge) ||
           m_engine.LastWaitOutcome() != WaitOutcome::TimedOut;
}

// A printed file is named after the record, beside it, so one packet does not replace
// another; a form without a file is named after its patient, in the Patients folder.
PrintFileProposal PrintCommands::Proposal() {
    const std::string& recordPath = m_document.Path();
    if (recordPath.empty()) {
        std::string patient;
        if (!page::PatientNameIntoBuffer(m_session.bridge) ||
            !m_session.bridge.GetNativeBuffer(patient)) {
            patient.clear();
        }
        return {PrintFileNameFor(patient), GetPatientsFolder()};
    }
    std::string name = FileNameOf(recordPath);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return {name, RemoveLastComponent(recordPath)};
}

void PrintCommands::Print() {
    bool prepared = false;
    {
        CancellableStretch stretch(m_session.ui, m_engine, texts::kPreparingPrint);
        prepared = PreparePrint();
        if (stretch.Cancelled()) {
            ReturnAfterCancel(stretch, m_session.bridge);
            return;
        }
    }
    if (prepared) {
        m_dialogClosed = false;
        m_printEnded = false;
        m_engine.PrintWithDialog(Proposal());
        AwaitPrintEnd();
    }
    // Printed or cancelled, the user goes on in the form where they were.
    page::ClosePrintPacket(m_session.bridge);
    if (!prepared) {
        m_session.ui.ShowError(texts::kPrintFailed);
    }
}

void PrintCommands::PrintPreview() {
    // The PDF holds patient data: it lives in a private folder for as long as the
    // preview is open and goes with it.
    std::optional<ScratchFolder> folder;
    std::string pdfPath;
    bool made = false;
    {
        CancellableStretch stretch(m_session.ui, m_engine, texts::kPreparingPreview);
        if (PreparePrint() && !stretch.Cancelled()) {
            folder.emplace();
            if (!folder->Path().empty()) {
                pdfPath = JoinPath(folder->Path(), engine_policy::kPreviewPdfName);
                made = m_engine.PrintToPdf(pdfPath);
            }
        }
        if (stretch.Cancelled()) {
            ReturnAfterCancel(stretch, m_session.bridge);
            return;
        }
    }
    const bool shown = made && m_session.ui.ShowPrintPreview(
                                   pdfPath, PreviewTitle(m_document.Path()), [this] { Print(); });
    page::ClosePrintPacket(m_session.bridge);
    if (!shown) {
        m_session.ui.ShowError(texts::kPreviewFailed);
    }
}

}  // namespace praxora
