/*
 * Paints button faces, slider parts and the focus cue in system colours, which are read on each
 * call, so a repaint follows a colour change. Solid shapes are filled first and then framed by
 * Edge: light at the top left looks raised, dark there looks sunken. The last pen and brush stay
 * selected in the DC.
 */
#include "shell/KfClassicDraw.h"

#include <wx/brush.h>
#include <wx/pen.h>
#include <wx/settings.h>

namespace
{

wxColour Sys(wxSystemColour which)
{
    return wxSystemSettings::GetColour(which);
}

} // namespace

void KfClassicDraw::PushButton(wxDC& dc, const wxRect& rect, unsigned style)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Sys(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(rect);
    if ((style & kPushed) != 0)
    {
        Edge(dc, rect, Sys(wxSYS_COLOUR_3DDKSHADOW), Sys(wxSYS_COLOUR_BTNHIGHLIGHT));
        // The inner ring lies one pixel further in; Deflate changes its rectangle in place, hence
        // the copy.
        Edge(dc, wxRect(rect).Deflate(1), Sys(wxSYS_COLOUR_BTNSHADOW), Sys(wxSYS_COLOUR_BTNFACE));
        return;
    }
    Edge(dc, rect, Sys(wxSYS_COLOUR_BTNHIGHLIGHT), Sys(wxSYS_COLOUR_3DDKSHADOW));
    Edge(dc, wxRect(rect).Deflate(1), Sys(wxSYS_COLOUR_BTNFACE), Sys(wxSYS_COLOUR_BTNSHADOW));
}

void KfClassicDraw::Channel(wxDC& dc, const wxRect& rect)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Sys(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(rect);
    Edge(dc, rect, Sys(wxSYS_COLOUR_BTNSHADOW), Sys(wxSYS_COLOUR_BTNHIGHLIGHT));
}

void KfClassicDraw::Thumb(wxDC& dc, const wxRect& rect, bool pressed, bool disabled)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    // Pressed chooses the fill and disabled the dark edge, independently of each other.
    dc.SetBrush(wxBrush(Sys(pressed ? wxSYS_COLOUR_BTNHIGHLIGHT : wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(rect);
    Edge(dc, rect, Sys(wxSYS_COLOUR_BTNHIGHLIGHT),
         Sys(disabled ? wxSYS_COLOUR_BTNSHADOW : wxSYS_COLOUR_3DDKSHADOW));
}

void KfClassicDraw::FocusRect(wxDC& dc, const wxRect& rect)
{
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_BTNTEXT), 1, wxPENSTYLE_DOT));
    dc.DrawRectangle(rect);
}

void KfClassicDraw::Edge(wxDC& dc, const wxRect& rect, const wxColour& topLeft,
                         const wxColour& bottomRight)
{
    if (rect.GetWidth() <= 0 || rect.GetHeight() <= 0)
        return;
    const int left = rect.GetLeft();
    const int top = rect.GetTop();
    const int right = rect.GetRight();
    const int bottom = rect.GetBottom();
    dc.SetPen(wxPen(topLeft));
    dc.DrawLine(left, bottom, left, top);
    dc.DrawLine(left, top, right, top);
    dc.SetPen(wxPen(bottomRight));
    dc.DrawLine(right, top, right, bottom);
    // DrawLine leaves out its end point. With left at 10 the line must run to 9 for pixel 10 to be
    // drawn, which gives the bottom-left corner this colour.
    dc.DrawLine(right, bottom, left - 1, bottom);
}
