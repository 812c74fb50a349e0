/*
 * Shows every page of an IPdfDocument stacked down a scrolled area, below a bar with page
 * navigation, fit and zoom buttons, Print and Close. UpdateLayout turns the scale from Scale (fit
 * width, fit page or custom) into each page's top in m_tops and the area's virtual size, then
 * scrolls back to the same place in the same page. Painting draws only pages meeting the view,
 * each through PageBitmap's cache, emptied whenever the scale or pixel ratio changes. Buttons,
 * keys and Ctrl+wheel all end in ShowPage, SetFit or Zoom, and UpdateBar refreshes the labels
 * after scrolls; the zoom choice is kept in the settings store when one is given.
 */
#include "app/preview/print_preview_dialog.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/dcbuffer.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

namespace praxora {

namespace {

// Sizer flags mix wxWidgets' alignment and border enums by design.
constexpr int kBarItem = static_cast<int>(wxALIGN_CENTER_VERTICAL) | static_cast<int>(wxRIGHT);
constexpr int kBarLabel = static_cast<int>(wxALIGN_CENTER_VERTICAL) | static_cast<int>(wxLEFT) |
                          static_cast<int>(wxRIGHT);
constexpr int kBar = static_cast<int>(wxEXPAND) | static_cast<int>(wxALL);

constexpr int kMargin = 16;         // grey around the pages, in pixels
constexpr int kGap = 12;            // grey between two pages
constexpr int kScrollUnit = 10;     // pixels per scroll step
constexpr int kScreenOverlap = 40;  // kept in view from the last screen on PgUp/PgDn
// One zoom step multiplies or divides the scale by 1.25: from 100%, in gives 125% and out gives
// 80%.
constexpr double kZoomStep = 1.25;
// Bounds on logical pixels per point, 7.5% and 600% of the printed size.
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 8.0;
// Logical pixels per point at 100%: a 96 dpi screen.
constexpr double kActualSizeScale = 96.0 / 72.0;

// Holds "width", "page" or a whole percent where 100 is the printed size.
constexpr const char* kZoomKey = "/Preview/Zoom";
constexpr const char* kFitWidthValue = "width";
constexpr const char* kFitPageValue = "page";

}  // namespace

CPrintPreviewDialog::CPrintPreviewDialog(wxWindow* parent, std::unique_ptr<IPdfDocument> document,
                                         std::function<void()> print, wxConfigBase* settings)
    : wxDialog(parent, wxID_ANY, "Print Preview", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      m_document(std::move(document)),
      m_print(std::move(print)),
      m_settings(settings) {
    // The document must not be null: every page's size is read here, once, and later layouts use
    // only these.
    for (int page = 0; page < m_document->PageCount(); ++page) {
        m_pages.push_back(m_document->PageSize(page));
    }
    if (m_settings != nullptr) {
        // Fit width when nothing is stored. A percent turns back into a scale, so 150 gives 1.5 ×
        // 96/72 = 2.0 pixels per point; zero, negative or unreadable values keep the fit the
        // member starts with.
        const wxString zoom = m_settings->Read(kZoomKey, kFitWidthValue);
        long percent = 0;
        if (zoom == kFitPageValue) {
            m_fit = Fit::Page;
        } else if (zoom.ToLong(&percent) && percent > 0) {
            m_fit = Fit::Custom;
            m_customScale = std::clamp(static_cast<double>(percent) / 100.0 * kActualSizeScale,
                                       kMinScale, kMaxScale);
        }
    }

    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    // Makes a compact button with its tip and handler, places it with a 4-pixel right border, and
    // returns it so Previous and Next can be enabled later.
    auto addButton = [&](const wxString& label, const wxString& tip, auto handler) {
        auto* button =
            new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        button->SetToolTip(tip);
        button->Bind(wxEVT_BUTTON, handler);
        bar->Add(button, 0, kBarItem, 4);
        return button;
    };
    // Relative to the page found from the scroll position; ShowPage clamps, so stepping past
    // either end stays put.
    m_previous = addButton("< Previous", "Previous page",
                           [this](wxCommandEvent&) { ShowPage(CurrentPage() - 1); });
    m_next =
        addButton("Next >", "Next page", [this](wxCommandEvent&) { ShowPage(CurrentPage() + 1); });
    m_pageNumber = new wxStaticText(this, wxID_ANY, wxString());
    bar->Add(m_pageNumber, 0, kBarLabel, 8);
    bar->AddSpacer(12);
    addButton("Fit Width", "Page width fills the window (Ctrl+0)",
              [this](wxCommandEvent&) { SetFit(Fit::Width); });
    addButton("Fit Page", "Whole page in the window",
              [this](wxCommandEvent&) { SetFit(Fit::Page); });
    addButton(wxString::FromUTF8("\xe2\x88\x92"), "Zoom out (Ctrl+minus, Ctrl+wheel)",
              [this](wxCommandEvent&) { Zoom(1 / kZoomStep); });
    addButton("+", "Zoom in (Ctrl+plus, Ctrl+wheel)", [this](wxCommandEvent&) { Zoom(kZoomStep); });
    m_zoom =
        new wxStaticText(this, wxID_ANY, "100%", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    m_zoom->SetToolTip("Zoom: 100% is the printed size");
    bar->Add(m_zoom, 0, kBarLabel, 8);
    bar->AddStretchSpacer();
    addButton("&Print...", "Open the print dialog for these pages", [this](wxCommandEvent&) {
        if (m_print) {
            m_print();
        }
    });
    auto* close = new wxButton(this, wxID_CANCEL, "&Close");
    bar->Add(close, 0, wxALIGN_CENTER_VERTICAL);
    SetEscapeId(wxID_CANCEL);

    m_pageArea = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxVSCROLL | wxHSCROLL | wxWANTS_CHARS);
    // Needed by wxAutoBufferedPaintDC: the paint handler clears and fills everything itself.
    m_pageArea->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_pageArea->SetScrollRate(kScrollUnit, kScrollUnit);
    m_pageArea->Bind(wxEVT_PAINT, &CPrintPreviewDialog::OnPaintPage, this);
    m_pageArea->Bind(wxEVT_MOUSEWHEEL, &CPrintPreviewDialog::OnMouseWheel, this);
    m_pageArea->Bind(wxEVT_SIZE, &CPrintPreviewDialog::OnSize, this);
    // Skipped so the default handler scrolls; the bar is updated afterwards, once the new position
    // is in place.
    m_pageArea->Bind(wxEVT_SCROLLWIN_THUMBTRACK, [this](wxScrollWinEvent& event) {
        event.Skip();
        CallAfter([this] { UpdateBar(); });
    });
    m_pageArea->Bind(wxEVT_SCROLLWIN_THUMBRELEASE, [this](wxScrollWinEvent& event) {
        event.Skip();
        CallAfter([this] { UpdateBar(); });
    });
    Bind(wxEVT_CHAR_HOOK, &CPrintPreviewDialog::OnCharHook, this);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 0, kBar, 6);
    sizer->Add(m_pageArea, 1, wxEXPAND);
    SetSizer(sizer);

    // Most of the main window: at fit width a Letter page's labels are readable.
    wxSize size(900, 1000);
    // With an owner of 1200 × 900, the dialog is max(640, 900) = 900 wide and max(480, 840) = 840
    // high.
    if (parent != nullptr) {
        const wxSize owner = parent->GetSize();
        size =
            wxSize(std::max(640, owner.GetWidth() * 3 / 4), std::max(480, owner.GetHeight() - 60));
    }
    SetSize(size);
    CentreOnParent();
    // Laid out after sizing, so the fit works from the real client size.
    UpdateLayout();
    m_pageArea->SetFocus();
}

// Custom zoom, or no pages, uses the stored scale; the fits size the widest and the tallest page
// with kMargin each side. Example: a 900-pixel-wide area and a 612-point page give (900 − 32) /
// 612 ≈ 1.418, shown as 106%; fit page takes the smaller of that and the height's ratio.
double CPrintPreviewDialog::Scale() const {
    if (m_fit == Fit::Custom || m_pages.empty()) {
        return m_customScale;
    }
    double widest = 0;
    double tallest = 0;
    for (const PdfPageSize& page : m_pages) {
        widest = std::max(widest, page.width);
        tallest = std::max(tallest, page.height);
    }
    const wxSize area = m_pageArea->GetClientSize();
    // Before the area has a usable width, or with pages of no size, the stored scale stands in.
    if (widest <= 0 || tallest <= 0 || area.GetWidth() <= 2 * kMargin) {
        return m_customScale;
    }
    const double widthScale = (area.GetWidth() - 2 * kMargin) / widest;
    const double pageScale = std::min(widthScale, (area.GetHeight() - 2 * kMargin) / tallest);
    return std::clamp(m_fit == Fit::Width ? widthScale : pageScale, kMinScale, kMaxScale);
}

int CPrintPreviewDialog::ZoomPercent() const {
    return static_cast<int>(std::lround(Scale() / kActualSizeScale * 100.0));
}

wxSize CPrintPreviewDialog::PageSizeAt(int index, double scale) const {
    const PdfPageSize& page = m_pages[index];
    return wxSize(std::max(1, static_cast<int>(std::lround(page.width * scale))),
                  std::max(1, static_cast<int>(std::lround(page.height * scale))));
}

// Scroll position in pixels: a view start of 30 units at 10 pixels a unit is 300; the max guards a
// rate of zero.
int CPrintPreviewDialog::ViewTop() const {
    int unitX = 0;
    int unitY = 0;
    m_pageArea->GetScrollPixelsPerUnit(&unitX, &unitY);
    return m_pageArea->GetViewStart().y * std::max(1, unitY);
}

// Rounds to the nearest scroll unit: y = 305 gives (305 + 5) / 10 = unit 31, so 310 pixels; a
// negative y means the top.
void CPrintPreviewDialog::ScrollToY(int y) {
    const int top = std::max(0, y);
    m_pageArea->Scroll(-1, (top + kScrollUnit / 2) / kScrollUnit);
    UpdateBar();
}

int CPrintPreviewDialog::CurrentPage() const {
    if (m_tops.empty()) {
        return 0;
    }
    // The page that holds the line a little below the top of the view.
    const int probe = ViewTop() + kMargin + kGap;
    // m_tops rises with the index, so the page is the last whose top is not below the probe: with
    // tops 16 and 1084 and a view top of 1060, the probe 1088 finds page 1.
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), probe);
    return std::max(0, static_cast<int>(after - m_tops.begin()) - 1);
}

void CPrintPreviewDialog::ShowPage(int index) {
    if (m_tops.empty()) {
        return;
    }
    // Leaves kMargin of grey above the page, so page 0 scrolls to 0.
    const int page = std::clamp(index, 0, PageCount() - 1);
    ScrollToY(PageTop(page) - kMargin);
}

void CPrintPreviewDialog::SetFit(Fit fit) {
    m_fit = fit;
    UpdateLayout();
    RememberZoom();
}

void CPrintPreviewDialog::Zoom(double factor) {
    // Starts from the scale in view, so a step in from fit width at 1.418 gives 1.773, about 133%,
    // and the zoom becomes custom.
    m_customScale = std::clamp(Scale() * factor, kMinScale, kMaxScale);
    m_fit = Fit::Custom;
    UpdateLayout();
    RememberZoom();
}

void CPrintPreviewDialog::RememberZoom() {
    if (m_settings == nullptr) {
        return;
    }
    switch (m_fit) {
        case Fit::Width:
            m_settings->Write(kZoomKey, kFitWidthValue);
            break;
        case Fit::Page:
            m_settings->Write(kZoomKey, kFitPageValue);
            break;
        case Fit::Custom:
            m_settings->Write(kZoomKey, wxString::Format("%d", ZoomPercent()));
            break;
    }
    m_settings->Flush();
}

bool CPrintPreviewDialog::HandleKey(int keyCode, bool control) {
    // One screen less the overlap, at least one scroll unit: a 700-pixel-high area moves 660
    // pixels.
    const int screen =
        std::max(kScrollUnit, m_pageArea->GetClientSize().GetHeight() - kScreenOverlap);
    switch (keyCode) {
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN:
            ScrollToY(ViewTop() + screen);
            return true;
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP:
            ScrollToY(ViewTop() - screen);
            return true;
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            ScrollToY(0);
            return true;
        case WXK_END:
        case WXK_NUMPAD_END:
            ScrollToY(m_pageArea->GetVirtualSize().GetHeight());
            return true;
        case '+':
        case '=':
        case WXK_NUMPAD_ADD:
            // With Ctrl, '+' or '=' zooms in; the keypad's plus needs no Ctrl.
            if (control || keyCode == WXK_NUMPAD_ADD) {
                Zoom(kZoomStep);
                return true;
            }
            return false;
        case '-':
        case WXK_NUMPAD_SUBTRACT:
            if (control || keyCode == WXK_NUMPAD_SUBTRACT) {
                Zoom(1 / kZoomStep);
                return true;
            }
            return false;
        case '0':
        case WXK_NUMPAD0:
            // Ctrl+0 returns to fit width; returning false leaves the key for OnCharHook to pass
            // on.
            if (control) {
                SetFit(Fit::Width);
                return true;
            }
            return false;
        default:
            return false;
    }
}

void CPrintPreviewDialog::UpdateLayout() {
    // Laying out may show or hide a scroll bar, which resizes the area: the fit is then
    // worked out again, within this call.
    if (m_layingOut) {
        m_layoutAgain = true;
        return;
    }
    m_layingOut = true;
    // The place in view: a page and how far down it the view's top is.
    const int page = CurrentPage();
    double within = 0;
    // Only after an earlier layout: page top 1084, height 1056 and view top 1600 give (1600 + 16 −
    // 1084) / 1056 ≈ 0.50 of the way down, restored at the new scale.
    if (!m_tops.empty() && m_layoutScale > 0) {
        const int height = PageSizeAt(page, m_layoutScale).GetHeight();
        within = static_cast<double>(ViewTop() + kMargin - PageTop(page)) / height;
    }
    // At most three passes: SetVirtualSize can add or drop a scroll bar, whose OnSize re-enters
    // this method and only sets m_layoutAgain.
    for (int pass = 0; pass < 3; ++pass) {
        m_layoutAgain = false;
        const double scale = Scale();
        m_layoutScale = scale;
        m_tops.clear();
        int y = kMargin;
        int widest = 0;
        for (int index = 0; index < PageCount(); ++index) {
            const wxSize size = PageSizeAt(index, scale);
            m_tops.push_back(y);
            y += size.GetHeight() + kGap;
            widest = std::max(widest, size.GetWidth());
        }
        // The last page's bottom without its trailing gap, plus the bottom margin: two pages 1056
        // high at tops 16 and 1084 give 2152 − 12 + 16 = 2156.
        const int height = m_tops.empty() ? 1 : y - kGap + kMargin;
        m_pageArea->SetVirtualSize(wxSize(widest + 2 * kMargin, height));
        if (!m_layoutAgain) {
            break;
        }
    }
    if (!m_tops.empty()) {
        const int pageHeight = PageSizeAt(page, m_layoutScale).GetHeight();
        // Back to the same fraction of the same page, now at the new scale.
        ScrollToY(PageTop(page) - kMargin + static_cast<int>(std::lround(within * pageHeight)));
    }
    UpdateBar();
    m_pageArea->Refresh(false);
    m_layingOut = false;
}

void CPrintPreviewDialog::UpdateBar() {
    const int count = PageCount();
    const int page = CurrentPage();
    m_previous->Enable(page > 0);
    m_next->Enable(page + 1 < count);
    const wxString pageText =
        count == 0 ? wxString("No pages") : wxString::Format("Page %d of %d", page + 1, count);
    const wxString zoomText = wxString::Format("%d%%", ZoomPercent());
    // Called after scrolls, so unchanged labels skip the relayout.
    if (pageText == m_pageNumber->GetLabel() && zoomText == m_zoom->GetLabel()) {
        return;
    }
    m_pageNumber->SetLabel(pageText);
    m_zoom->SetLabel(zoomText);
    // Only the bar: the page area keeps its size.
    GetSizer()->GetItem(static_cast<size_t>(0))->GetSizer()->Layout();
}

const wxBitmap& CPrintPreviewDialog::PageBitmap(int index) {
    const double ratio = m_pageArea->GetContentScaleFactor();
    // Bitmaps hold only for one scale and pixel ratio: a change of either empties the cache.
    if (m_layoutScale != m_cachedScale || ratio != m_cachedRatio) {
        m_cache.clear();
        m_cachedScale = m_layoutScale;
        m_cachedRatio = ratio;
    }
    auto cached = m_cache.find(index);
    if (cached == m_cache.end()) {
        // Rendered on first use; a failed render is cached too, as an invalid bitmap the painter
        // skips.
        cached = m_cache.emplace(index, m_document->RenderPage(index, m_cachedScale, ratio)).first;
    }
    return cached->second;
}

void CPrintPreviewDialog::OnPaintPage(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(m_pageArea);
    m_pageArea->DoPrepareDC(dc);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE)));
    dc.Clear();
    if (m_tops.empty()) {
        return;
    }
    const int viewTop = ViewTop();
    const wxSize area = m_pageArea->GetClientSize();
    const int viewBottom = viewTop + area.GetHeight();
    int first = -1;
    int last = -1;
    for (int index = 0; index < PageCount(); ++index) {
        const wxSize size = PageSizeAt(index, m_layoutScale);
        if (PageTop(index) + size.GetHeight() < viewTop || PageTop(index) > viewBottom) {
            continue;
        }
        if (first < 0) {
            first = index;
        }
        last = index;
        const wxBitmap& bitmap = PageBitmap(index);
        if (!bitmap.IsOk()) {
            continue;
        }
        // Centred when the page is narrower than the window.
        const int x = std::max(kMargin, (area.GetWidth() - size.GetWidth()) / 2);
        const int y = PageTop(index);
        dc.SetPen(wxPen(wxColour(120, 120, 120)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(x - 1, y - 1, size.GetWidth() + 2, size.GetHeight() + 2);
        dc.DrawBitmap(bitmap, x, y);
    }
    // Only the pages near the view keep their bitmaps: a long record has hundreds.
    for (auto kept = m_cache.begin(); kept != m_cache.end();) {
        if (kept->first < first - 1 || kept->first > last + 1) {
            kept = m_cache.erase(kept);
        } else {
            ++kept;
        }
    }
    // A one-time listener: moved out and cleared before it runs, so it runs only once, after the
    // first paint that reached a page.
    if (first >= 0 && m_firstPageDrawn) {
        auto listener = std::move(m_firstPageDrawn);
        m_firstPageDrawn = nullptr;
        listener();
    }
}

void CPrintPreviewDialog::OnCharHook(wxKeyEvent& event) {
    if (!HandleKey(event.GetKeyCode(), event.ControlDown())) {
        event.Skip();
        CallAfter([this] { UpdateBar(); });  // arrows scroll the page area
    }
}

void CPrintPreviewDialog::OnMouseWheel(wxMouseEvent& event) {
    if (event.ControlDown() && event.GetWheelRotation() != 0) {
        // One zoom step per wheel event, whatever the rotation's size.
        Zoom(event.GetWheelRotation() > 0 ? kZoomStep : 1 / kZoomStep);
        return;
    }
    event.Skip();
    CallAfter([this] { UpdateBar(); });
}

void CPrintPreviewDialog::OnSize(wxSizeEvent& event) {
    event.Skip();
    // Fits follow every resize; a custom zoom is laid out here only before its first layout.
    // Skipped first so the window's own size handling still runs.
    if (m_fit != Fit::Custom || m_layoutScale == 0.0) {
        UpdateLayout();
    }
}

}  // namespace praxora
