/*
 * Changes the base slider through its virtual hooks: each reflected scroll code sets tracking_,
 * and until kEndTrack clears it SetPos drops the owner's moves.
 */
#include "shell/KfNonFocusSliderCtrl.h"

#include <wx/pen.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include "shell/KfSliderGeometry.h"

void KfNonFocusSliderCtrl::SetPos(int position)
{
    if (!tracking_)
        SetTrackPos(position);
}

void KfNonFocusSliderCtrl::OnReflectedScroll(int code)
{
    tracking_ = code != kEndTrack;
}

void KfNonFocusSliderCtrl::Paint(wxDC& dc)
{
    KfDirectSliderCtrl::Paint(dc);
    const wxRect thumb = GetThumbRect();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT)));
    for (int x : KfSliderGeometry::TickXs(GetChannelRect(), thumb.width))
        dc.DrawLine(x, thumb.GetBottom() + 1, x, thumb.GetBottom() + 3);
}

void KfNonFocusSliderCtrl::HandleSetFocus(wxFocusEvent& event)
{
    event.Skip();
    wxWindow* previous = event.GetWindow();
    if (previous == nullptr || previous == this)
        return;
    // The focus goes back only after this event is finished, and the weak reference turns null if
    // that window is destroyed meanwhile.
    wxWeakRef<wxWindow> back(previous);
    CallAfter(
        [back]
        {
            if (back)
                back->SetFocus();
        });
}
