#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>

#include "host/engine_backend.h"

#include "host/form_engine.h"

namespace praxora {

// The engine's print dialog, owned by the web view's top-level window; the document
// starts on Letter paper, as the form is laid out for it. Returns once the dialog was
// cancelled, or once the job it sent has been handed to the printer (or a bound passed,
// or *stop came true), so the caller may change the page afterwards. jobSent, when
// given, is told when the dialog has sent a job.
void PrintWebViewWithDialog(WebKitWebView* view, const PrintFileProposal& proposal,
                            const std::function<void()>& jobSent = {}, const bool* stop = nullptr,
                            std::chrono::milliseconds jobBound = engine_bounds::kPrintJob);

// The displayed document printed to a PDF file without any dialog, Letter paper, print
// styles applied, on the toolkit's file printer whatever the desktop's language. True
// once the file is complete; false when printing failed or did not finish within the
// bound, or when *stop (if given) came true first. The file is kept out of the
// desktop's recent documents.
bool PrintWebViewToPdf(WebKitWebView* view, const std::string& path,
                       std::chrono::milliseconds bound = engine_bounds::kPrintToPdf,
                       const bool* stop = nullptr);

// The name of the toolkit's print-to-file printer in the running locale; empty when the
// toolkit has none.
std::string FilePrinterName();

}  // namespace praxora
