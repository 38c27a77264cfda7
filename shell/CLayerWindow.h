#pragma once
// The status overlay shown over the map: white text on black, hidden again after a
// delay. It sends its parent WM_APP+50 (lParam 1 shown, 0 hidden) whenever it shows or
// hides, so that the parent can lay itself out again. UI thread only.
#include <wx/timer.h>
#include <wx/window.h>

#include "shell/MessageIds.h"

class CLayerWindow : public wxWindow
{
public:
    static constexpr int kShownMessage = kMsgLayerShown;

    CLayerWindow() = default;
    CLayerWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // Shows the text at once; a null or empty text hides the overlay after the delay. A
    // text shown while a hide is pending does not cancel it.
    void ShowText(const wchar_t* text, unsigned delayMs);
    const wxString& GetText() const { return text_; }
    bool IsHidePending() const { return hideTimer_.IsRunning(); }

    // Text format flags: several lines from the top-left when the text has a line break,
    // otherwise one line centred vertically.
    static unsigned FormatFor(const wxString& text);

private:
    void OnPaint(wxPaintEvent& event);
    void OnHideTimer(wxTimerEvent& event);
    void SendShown(bool shown);

    wxString text_;
    wxTimer hideTimer_;
};
