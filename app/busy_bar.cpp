/*
 * Start records the message and the cancel callback and arms a one-shot timer; only if Stop has
 * not come first does ShowNow reveal the bar, pulse the gauge every kPulseMs and enable Cancel
 * when a callback is present. Cancel, from the button or from the owner's Escape handling, runs
 * the callback at most once per Start and leaves the bar reading Cancelling until Stop hides it
 * and stops both timers. m_active is the shared flag that makes a late timer or a click after Stop
 * do nothing.
 */
#include "app/busy_bar.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <utility>

#include "app/app_texts.h"

namespace praxora {

namespace {
constexpr int kPulseMs = 100;
}

CBusyBar::CBusyBar(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    m_text = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, FromDIP(wxSize(160, -1)));
    m_cancelButton = new wxButton(this, wxID_CANCEL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_text, wxSizerFlags(1).CenterVertical().Border(wxLEFT | wxRIGHT, FromDIP(10)));
    row->Add(m_gauge, wxSizerFlags().CenterVertical().Border(wxRIGHT, FromDIP(10)));
    row->Add(m_cancelButton, wxSizerFlags().Border(wxALL, FromDIP(4)));
    SetSizer(row);

    m_showTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowNow(); });
    m_pulseTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_gauge->Pulse(); });
    m_cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); });
    // Starts hidden, so the parent's sizer gives it no room until ShowNow.
    wxPanel::Hide();
}

void CBusyBar::Start(const wxString& message, std::function<void()> cancel) {
    m_text->SetLabel(message);
    m_cancel = std::move(cancel);
    m_active = true;
    m_showTimer.StartOnce(kShowDelayMs);
}

void CBusyBar::Stop() {
    m_active = false;
    m_cancel = nullptr;
    m_showTimer.Stop();
    m_pulseTimer.Stop();
    SetShown(false);
}

void CBusyBar::Cancel() {
    if (!m_active) {
        return;
    }
    // Once: the operation is told, and the bar says so until the operation ends.
    auto cancel = std::move(m_cancel);
    // A moved-from std::function is in an unspecified state, so it is cleared explicitly; a second
    // Cancel then finds nothing to run.
    m_cancel = nullptr;
    m_cancelButton->Disable();
    m_text->SetLabel(texts::kBusyCancelling);
    if (cancel) {
        cancel();
    }
}

void CBusyBar::ShowNow() {
    if (!m_active) {
        return;
    }
    // A Cancel pressed before the bar appeared has already cleared m_cancel, so the button then
    // comes up disabled.
    m_cancelButton->Enable(static_cast<bool>(m_cancel));
    m_gauge->Pulse();
    m_pulseTimer.Start(kPulseMs);
    SetShown(true);
}

void CBusyBar::SetShown(bool shown) {
    if (IsShown() == shown) {
        return;
    }
    Show(shown);
    // The parent's sizer must hand out or take back the bar's height.
    if (GetParent() != nullptr) {
        GetParent()->Layout();
    }
    if (shown) {
        // Painted now: the page's engine may keep the loop busy until the operation ends.
        Update();
    }
}

}  // namespace praxora
