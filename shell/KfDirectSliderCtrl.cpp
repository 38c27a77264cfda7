/*
 * A slider that paints itself and turns mouse, wheel and keys into positions along x. The shared
 * state is position_, kept between minimum_ and maximum_; KfSliderGeometry converts between it and
 * the rectangles that are painted and hit-tested. Most input goes through Step, which stores the
 * clamped position and then has Notify tell the parent. A drag, key press or wheel turn closes
 * with kEndTrack. Painting uses the theme when one is open and classic drawing otherwise.
 */
#include "shell/KfDirectSliderCtrl.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include "shell/KfClassicDraw.h"
#include "shell/KfSliderGeometry.h"

KfDirectSliderCtrl::KfDirectSliderCtrl(wxWindow* parent, wxWindowID id, int value, int minimum,
                                       int maximum, const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, value, minimum, maximum, pos, size);
}

bool KfDirectSliderCtrl::Create(wxWindow* parent, wxWindowID id, int value, int minimum,
                                int maximum, const wxPoint& pos, const wxSize& size)
{
    // The buffered DC in OnPaint needs this style, which leaves the whole background to the paint
    // handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // wxWANTS_CHARS brings the arrow keys here instead of letting a dialog use them for
    // navigation.
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS))
        return false;
    // A reversed range is put in order, 100 and 0 becoming 0 to 100, because std::clamp needs its
    // low bound not above the high one.
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(value, minimum_, maximum_);
    theme_.OpenTheme(this, L"TRACKBAR");
    Bind(wxEVT_PAINT, &KfDirectSliderCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &KfDirectSliderCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &KfDirectSliderCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &KfDirectSliderCtrl::OnLeftUp, this);
    Bind(wxEVT_MOTION, &KfDirectSliderCtrl::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &KfDirectSliderCtrl::OnLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &KfDirectSliderCtrl::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &KfDirectSliderCtrl::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &KfDirectSliderCtrl::OnKeyUp, this);
    Bind(wxEVT_SET_FOCUS, &KfDirectSliderCtrl::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &KfDirectSliderCtrl::OnKillFocus, this);
    Bind(wxEVT_MOUSEWHEEL, &KfDirectSliderCtrl::OnWheel, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &KfDirectSliderCtrl::OnThemeChanged, this);
    return true;
}

void KfDirectSliderCtrl::SetRange(int minimum, int maximum)
{
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    // Clamps the old position into the new range: 80 becomes 50 when the range shrinks to 0 to 50.
    SetTrackPos(position_);
}

// Tells the parent nothing; input handlers that must report a move use Step.
void KfDirectSliderCtrl::SetTrackPos(int position)
{
    position_ = std::clamp(position, minimum_, maximum_);
    // The position may be set before the window exists; then there is nothing to redraw.
    if (GetHandle() != nullptr)
        Refresh();
}

wxRect KfDirectSliderCtrl::GetThumbRect() const
{
    return KfSliderGeometry::ThumbRect(GetClientSize(), minimum_, maximum_, position_);
}

wxRect KfDirectSliderCtrl::GetChannelRect() const
{
    return KfSliderGeometry::ChannelRect(GetClientSize());
}

int KfDirectSliderCtrl::ThumbPart(int style)
{
    // The order of the tests matters: kStyleBoth wins over kStyleVertical.
    if ((style & kStyleBoth) != 0)
        return 3;
    if ((style & kStyleVertical) != 0)
        return (style & kStyleTop) != 0 ? 7 : 8;
    return (style & kStyleTop) != 0 ? 5 : 4;
}

int KfDirectSliderCtrl::ThumbState(bool enabled, bool captured, bool hover)
{
    // Disabled wins over captured, and captured over hover. PaintThemed passes HasCapture, so the
    // thumb also looks held during a page press.
    if (!enabled)
        return 5;
    if (captured)
        return 3;
    return hover ? 2 : 1;
}

void KfDirectSliderCtrl::Notify(int code, int position)
{
    // Indexed by the notification code, so the order here must follow the code constants.
    static const wxEventType kTypes[] = {
        wxEVT_SCROLL_LINEUP,   wxEVT_SCROLL_LINEDOWN,     wxEVT_SCROLL_PAGEUP,
        wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_THUMBTRACK,
        wxEVT_SCROLL_TOP,      wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_CHANGED};
    if (code < 0 || code > kEndTrack)
        return;
    wxScrollEvent event(kTypes[code], GetId(), position, wxHORIZONTAL);
    event.SetEventObject(this);
    // Goes straight to the parent's handler, so handlers bound on the slider itself do not see it.
    // OnReflectedScroll then runs after the parent has reacted.
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(event);
    OnReflectedScroll(code);
}

// A click outside the thumb's height is swallowed; one on the thumb drags it; one
// elsewhere on the channel puts the thumb under the cursor first.
void KfDirectSliderCtrl::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    const wxRect thumb = GetThumbRect();
    if (point.y < thumb.y || point.y >= thumb.y + thumb.height)
        return;
    if (!thumb.Contains(point))
    {
        const KfSliderGeometry::Click click = KfSliderGeometry::ClickPosition(
            point.x, GetChannelRect(), thumb.width, minimum_, maximum_);
        if (click.beyondEnd)
        {
            // Sent before SetTrackPos, so a listener must take the position from the event;
            // position_ still holds the old one.
            Notify(kThumbPosition, click.position);
            Notify(kEndTrack, click.position);
        }
        SetTrackPos(click.position);
    }
    DefaultLeftDown(point);
}

void KfDirectSliderCtrl::DefaultLeftDown(const wxPoint& point)
{
    SetFocus();
    // Read afresh, since OnLeftDown may just have moved the thumb.
    const wxRect thumb = GetThumbRect();
    if (thumb.Contains(point))
    {
        drag_ = Drag::kThumb;
        // Distance from the thumb's centre. For a thumb at 40, 10 wide, a press at 48 gives 3;
        // OnMotion subtracts it, so the thumb does not jump to the pointer.
        grabOffset_ = point.x - (thumb.x + thumb.width / 2);
    }
    else
    {
        drag_ = Drag::kPage;
        // With no page size set, a page is a fifth of the range, at least 1: 0 to 100 gives 20,
        // and 0 to 3 gives 1 rather than 0.
        const int page = pageSize_ > 0 ? pageSize_ : std::max((maximum_ - minimum_) / 5, 1);
        if (point.x < thumb.x)
            Step(kPageUp, position_ - page);
        else
            Step(kPageDown, position_ + page);
    }
    if (!HasCapture())
        CaptureMouse();
    Refresh();
}

void KfDirectSliderCtrl::Step(int code, int position)
{
    SetTrackPos(position);
    // Reports the clamped position, not the one asked for: from 98 in 0 to 100, a page of 20 asks
    // for 118 and sends 100. It is sent even when the position did not change.
    Notify(code, position_);
}

void KfDirectSliderCtrl::OnLeftUp(wxMouseEvent& /*event*/)
{
    // Cleared before anything is sent, so code run by Notify finds the drag over. A release after
    // a swallowed press has no drag and sends nothing.
    const Drag drag = drag_;
    drag_ = Drag::kNone;
    if (HasCapture())
        ReleaseMouse();
    if (drag == Drag::kThumb)
        Notify(kThumbPosition, position_);
    if (drag != Drag::kNone)
        Notify(kEndTrack, position_);
    Refresh();
}

void KfDirectSliderCtrl::OnMotion(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    if (drag_ == Drag::kThumb)
    {
        const int position = KfSliderGeometry::NearestPosition(
            point.x - grabOffset_, GetChannelRect(), GetThumbRect().width, minimum_, maximum_);
        // One notification for each new position, not for each mouse movement.
        if (position != position_)
            Step(kThumbTrack, position);
    }
    // Asked after the step, so hover is judged against the thumb's new place.
    const bool hover = GetThumbRect().Contains(point);
    if (hover != thumbHover_)
    {
        thumbHover_ = hover;
        Refresh();
    }
    event.Skip();
}

void KfDirectSliderCtrl::OnLeave(wxMouseEvent& /*event*/)
{
    thumbHover_ = false;
    Refresh();
}

// Robbed of the mouse mid-drag, the slider still ends the drag, so nobody waits for it.
void KfDirectSliderCtrl::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    if (drag_ != Drag::kNone)
    {
        // A later button release then finds no drag and does not send kEndTrack twice.
        drag_ = Drag::kNone;
        Notify(kEndTrack, position_);
    }
    Refresh();
}

// Left and Down lower the value, Right and Up raise it (down is left).
void KfDirectSliderCtrl::OnKeyDown(wxKeyEvent& event)
{
    const int page = pageSize_ > 0 ? pageSize_ : std::max((maximum_ - minimum_) / 5, 1);
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
    case WXK_DOWN:
        // Codes named Up go with falling values and codes named Down with rising ones, so the Page
        // Down key below sends kPageUp.
        Step(kLineUp, position_ - lineSize_);
        break;
    case WXK_RIGHT:
    case WXK_UP:
        Step(kLineDown, position_ + lineSize_);
        break;
    case WXK_PAGEDOWN:
        Step(kPageUp, position_ - page);
        break;
    case WXK_PAGEUP:
        Step(kPageDown, position_ + page);
        break;
    case WXK_HOME:
        Step(kTop, minimum_);
        break;
    case WXK_END:
        Step(kBottom, maximum_);
        break;
    default:
        event.Skip();
        return;
    }
    // Key repeat may step many times; OnKeyUp closes the whole run with one kEndTrack.
    keyStepping_ = true;
}

void KfDirectSliderCtrl::OnKeyUp(wxKeyEvent& event)
{
    if (!keyStepping_)
    {
        event.Skip();
        return;
    }
    keyStepping_ = false;
    Notify(kEndTrack, position_);
}

void KfDirectSliderCtrl::OnSetFocus(wxFocusEvent& event)
{
    Refresh();
    HandleSetFocus(event);
}

void KfDirectSliderCtrl::HandleSetFocus(wxFocusEvent& event)
{
    // wx needs focus events skipped to finish its own focus handling.
    event.Skip();
}

void KfDirectSliderCtrl::OnKillFocus(wxFocusEvent& event)
{
    Refresh();
    event.Skip();
}

void KfDirectSliderCtrl::OnWheel(wxMouseEvent& event)
{
    HandleWheel(event);
}

void KfDirectSliderCtrl::HandleWheel(wxMouseEvent& event)
{
    if (event.GetWheelRotation() == 0)
        return;
    // One event moves one line, however large its rotation.
    if (event.GetWheelRotation() > 0)
        Step(kLineDown, position_ + lineSize_);
    else
        Step(kLineUp, position_ - lineSize_);
    // The wheel has no release, so each turn is closed at once.
    Notify(kEndTrack, position_);
}

void KfDirectSliderCtrl::OnThemeChanged(wxSysColourChangedEvent& event)
{
    // Reopened before the redraw, so that the repaint uses the new theme.
    theme_.ReopenTheme();
    Refresh();
    event.Skip();
}

void KfDirectSliderCtrl::OnPaint(wxPaintEvent& /*event*/)
{
    wxAutoBufferedPaintDC dc(this);
    Paint(dc);
}

void KfDirectSliderCtrl::Paint(wxDC& dc)
{
    if (theme_.IsThemeOpen())
        PaintThemed(dc);
    else
        PaintClassic(dc);
}

void KfDirectSliderCtrl::PaintThemed(wxDC& dc)
{
    const wxRect client(GetClientSize());
    // When the theme does not draw the parent's background, the area is filled here; otherwise old
    // pixels would show around the channel and thumb.
    if (theme_.DrawParentBackground(this, dc, client) == KfThemeBinder::kFalse)
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.DrawRectangle(client);
    }
    theme_.DrawBackground(dc, 1, 1, GetChannelRect());
    // Drawn after the channel, which it overlaps.
    theme_.DrawBackground(dc, ThumbPart(style_), ThumbState(IsEnabled(), HasCapture(), thumbHover_),
                          GetThumbRect());
}

void KfDirectSliderCtrl::PaintClassic(wxDC& dc)
{
    const wxRect client(GetClientSize());
    wxWindow* parent = GetParent();
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The parent's colour lets the slider blend into the window around it.
    dc.SetBrush(wxBrush(parent != nullptr ? parent->GetBackgroundColour()
                                          : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(client);
    KfClassicDraw::Channel(dc, GetChannelRect());
    KfClassicDraw::Thumb(dc, GetThumbRect(), HasCapture(), !IsEnabled());
    if (HasFocus() && DrawsFocusCue())
        KfClassicDraw::FocusRect(dc, client);
}

bool KfDirectSliderCtrl::Enable(bool enable)
{
    const bool changed = wxControl::Enable(enable);
    // wx returns false when the state was already the one asked for, and then no redraw is needed.
    if (changed)
        Refresh();
    return changed;
}
