#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>

#include "host/engine_backend.h"
#include "host/form_engine.h"

namespace praxora {

// A print through the engine's dialog, owned by the web view's top-level window, on the
// paper of engine_policy; the dialog starts with the last print's choices. Start
// returns once the modal dialog closed; progress is told JobSent, then HandedOn or
// Failed once the engine is done with the job, or Cancelled.
class DialogPrint {
public:
    using Progress = std::function<void(PrintProgress)>;

    DialogPrint() = default;
    ~DialogPrint();
    DialogPrint(const DialogPrint&) = delete;
    DialogPrint& operator=(const DialogPrint&) = delete;

    void Start(WebKitWebView* view, const PrintFileProposal& proposal, Progress progress);

private:
    // Stops following a job still being printed; its end is not told.
    void Forget();
    static std::string PrivateOutputFile(GtkPrintSettings* settings);
    static void OnFinished(WebKitPrintOperation*, gpointer self);
    static void OnFailed(WebKitPrintOperation*, GError*, gpointer self);

    WebKitPrintOperation* m_job = nullptr;
    gulong m_finished = 0;
    gulong m_failed = 0;
    bool m_jobFailed = false;
    std::string m_privateFile;
    Progress m_progress;
    GtkPrintSettings* m_lastSettings = nullptr;
};

// The displayed document printed to a PDF file without any dialog, on the paper of
// engine_policy, print styles applied, on the toolkit's file printer whatever the
// desktop's language. The answer is filled when the engine is done; printed is false
// when printing failed. The file is kept out of the desktop's recent documents.
PdfAnswer* StartWebViewPrintToPdf(WebKitWebView* view, const std::string& path);

// The same, waited for: true once the file is complete; false when printing failed or
// did not finish within the bound, or when *stop (if given) came true first.
bool PrintWebViewToPdf(WebKitWebView* view, const std::string& path,
                       std::chrono::milliseconds bound = engine_bounds::kPrintToPdf,
                       const bool* stop = nullptr);

// The name of the toolkit's print-to-file printer in the running locale; empty when the
// toolkit has none.
std::string FilePrinterName();

}  // namespace praxora
