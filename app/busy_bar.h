#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>

class wxButton;
class wxGauge;
class wxStaticText;

namespace praxora {

// A bar above the page while an operation takes a while: what runs, a moving gauge and
// Cancel. It appears only once the operation has run for kShowDelayMs, so a quick one
// does not flash it; the window stays usable meanwhile.
class CBusyBar : public wxPanel {
public:
    static constexpr int kShowDelayMs = 400;

    explicit CBusyBar(wxWindow* parent);

    // Starts the delay for the message; cancel runs once when the user cancels.
    void Start(const wxString& message, std::function<void()> cancel);
    void Stop();
    // Between Start and Stop, whether shown yet or not.
    bool IsActive() const { return m_active; }
    // What Cancel and the Escape key do while the bar is active.
    void Cancel();

private:
    void ShowNow();
    void SetShown(bool shown);

    wxStaticText* m_text = nullptr;
    wxGauge* m_gauge = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxTimer m_showTimer;
    wxTimer m_pulseTimer;
    std::function<void()> m_cancel;
    bool m_active = false;
};

}  // namespace praxora
