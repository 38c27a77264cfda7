/*
 * Shows white text on a black window and takes it away again after a delay. ShowText with text
 * shows the window at once, while null or empty text only starts the one-shot timer, whose handler
 * does the hiding. Both ways end in SendShown, which tells the parent 1 for shown and 0 for
 * hidden.
 */
#include "shell/CLayerWindow.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "shell/AppMessageEvent.h"
#include "shell/KfDrawText.h"

CLayerWindow::CLayerWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, pos, size);
}

bool CLayerWindow::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, pos, size, wxBORDER_NONE))
        return false;
    hideTimer_.SetOwner(this, wxID_ANY);
    Bind(wxEVT_PAINT, &CLayerWindow::OnPaint, this);
    Bind(wxEVT_TIMER, &CLayerWindow::OnHideTimer, this);
    return true;
}

unsigned CLayerWindow::FormatFor(const wxString& text)
{
    if (text.Find('\n') != wxNOT_FOUND)
        return KfDrawText::kNoPrefix;
    return KfDrawText::kNoPrefix | KfDrawText::kSingleLine | KfDrawText::kVCenter;
}

void CLayerWindow::ShowText(const wchar_t* text, unsigned delayMs)
{
    if (text == nullptr || *text == L'\0')
    {
        // The old text stays visible until the timer fires. A delay of 0 is raised to 1 ms so that
        // hiding still goes through the timer.
        hideTimer_.StartOnce(int(std::max(delayMs, 1u)));
        return;
    }
    text_ = text;
    Show();
    SendShown(true);
    Refresh();
}

void CLayerWindow::OnHideTimer(wxTimerEvent& /*event*/)
{
    hideTimer_.Stop();
    Hide();
    SendShown(false);
}

void CLayerWindow::SendShown(bool shown)
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    AppMessageEvent event(kShownMessage, 0, shown ? 1 : 0);
    event.SetEventObject(this);
    // The parent's handler runs before this returns, so the event can live on the stack.
    parent->GetEventHandler()->ProcessEvent(event);
}

void CLayerWindow::OnPaint(wxPaintEvent& /*event*/)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect client(GetClientSize());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    // Fills the whole client area, because wxBG_STYLE_PAINT leaves the background to this handler.
    dc.DrawRectangle(client);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxWHITE);
    KfDrawText::Draw(dc, text_, client, FormatFor(text_));
}
