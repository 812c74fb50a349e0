#pragma once

#include <wx/bitmap.h>

#include <memory>
#include <string>

namespace praxora {

// A page's size in points (1/72 inch).
struct PdfPageSize {
    double width = 0;
    double height = 0;
};

// A PDF file's pages, drawn to bitmaps. One implementation per platform's renderer.
class IPdfDocument {
public:
    virtual ~IPdfDocument() = default;
    virtual int PageCount() const = 0;
    virtual PdfPageSize PageSize(int index) const = 0;
    // The page drawn on white at the given scale (logical pixels per point), with
    // pixelRatio device pixels to each logical one, so it stays sharp on a screen that
    // scales (2 at twice the density).
    virtual wxBitmap RenderPage(int index, double scale, double pixelRatio) const = 0;
};

// Opens a PDF file; null when it cannot be read.
std::unique_ptr<IPdfDocument> OpenPdfDocument(const std::string& path);

}  // namespace praxora
