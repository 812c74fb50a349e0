#pragma once

#include <wx/dialog.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/preview/pdf_document.h"

class wxButton;
class wxConfigBase;
class wxScrolledWindow;
class wxStaticText;

namespace praxora {

// Shows the printed pages of the form as a document viewer does: the pages one below
// the other, scrolled continuously (wheel, arrows, PgUp/PgDn by a screen, Home/End),
// page buttons, zoom (fit width, fit page, Ctrl+plus/minus/0, Ctrl+wheel) shown in
// percent, a Print... button and Close / Esc. It opens at the zoom last chosen, kept in
// the settings, else at fit width. Pages are drawn at the screen's pixel density when
// they come into view; only those near the view are kept.
class CPrintPreviewDialog : public wxDialog {
public:
    enum class Fit { Width, Page, Custom };

    // settings: where the chosen zoom is kept from one preview (and one run) to the
    // next; none keeps nothing.
    CPrintPreviewDialog(wxWindow* parent, std::unique_ptr<IPdfDocument> document,
                        std::function<void()> print, wxConfigBase* settings = nullptr);

    // The page at the top of the view.
    int CurrentPage() const;
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    double Scale() const;
    Fit CurrentFit() const { return m_fit; }
    // The zoom as shown: 100% is the page at its printed size.
    int ZoomPercent() const;

    // Scrolls to the top of a page.
    void ShowPage(int index);
    void SetFit(Fit fit);
    void Zoom(double factor);
    // Keys of the preview: the ones of the page area, wherever the focus is.
    bool HandleKey(int keyCode, bool control);

    // Told once, when the first page has been drawn on screen (the benchmark's probe).
    void SetFirstPageDrawnListener(std::function<void()> listener) {
        m_firstPageDrawn = std::move(listener);
    }

private:
    // Lays the pages out at the current zoom, keeping the place in view.
    void UpdateLayout();
    void UpdateBar();
    void RememberZoom();
    void ScrollToY(int y);
    int ViewTop() const;
    int PageTop(int index) const { return m_tops[index]; }
    wxSize PageSizeAt(int index, double scale) const;
    const wxBitmap& PageBitmap(int index);
    void OnPaintPage(wxPaintEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

    std::unique_ptr<IPdfDocument> m_document;
    std::function<void()> m_print;
    std::function<void()> m_firstPageDrawn;
    wxConfigBase* m_settings = nullptr;
    std::vector<PdfPageSize> m_pages;
    Fit m_fit = Fit::Width;
    double m_customScale = 1.0;
    // Top of each page in the page area at the laid-out scale, in logical pixels.
    std::vector<int> m_tops;
    double m_layoutScale = 0.0;
    bool m_layingOut = false;
    bool m_layoutAgain = false;
    // Bitmaps of the pages near the view, for the scale and density they were drawn at.
    std::map<int, wxBitmap> m_cache;
    double m_cachedScale = 0.0;
    double m_cachedRatio = 0.0;

    wxScrolledWindow* m_pageArea = nullptr;
    wxStaticText* m_pageNumber = nullptr;
    wxStaticText* m_zoom = nullptr;
    wxButton* m_previous = nullptr;
    wxButton* m_next = nullptr;
};

}  // namespace praxora
