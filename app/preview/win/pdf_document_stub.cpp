/*
 * Opens no PDF document: every path gives null, whatever the file.
 */
#include "app/preview/pdf_document.h"

namespace praxora {

std::unique_ptr<IPdfDocument> OpenPdfDocument(const std::string& /*path*/) {
    return nullptr;
}

}  // namespace praxora
