#pragma once
// The classic drawing of push-button faces and trackbar channels, used when no theme
// is open: flat face colour with bevelled edges in the system's shadow and highlight
// colours.
#include <wx/dc.h>
#include <wx/gdicmn.h>

class KfClassicDraw
{
public:
    // Style bits of a classic push button (the frame-control flags they stand for).
    static constexpr unsigned kPushed = 0x200;
    static constexpr unsigned kInactive = 0x100;
    static constexpr unsigned kHot = 0x1000;

    // Fills the rectangle with the face colour and draws a raised (or, pushed, sunken)
    // button edge.
    static void PushButton(wxDC& dc, const wxRect& rect, unsigned style);
    // A sunken groove, the trackbar's channel.
    static void Channel(wxDC& dc, const wxRect& rect);
    // A raised thumb; pressed draws it sunken, disabled without its dark edge.
    static void Thumb(wxDC& dc, const wxRect& rect, bool pressed, bool disabled);
    // A dotted rectangle, the keyboard focus cue.
    static void FocusRect(wxDC& dc, const wxRect& rect);

private:
    static void Edge(wxDC& dc, const wxRect& rect, const wxColour& topLeft,
                     const wxColour& bottomRight);
};
