/*
 * Lets the user drag a bar up and down and tells the parent how far it went. A press records the
 * starting top and the limits and captures the mouse; motion moves the bar while the capture
 * lasts; release sends the total movement. dragging_ only controls the halftone look and
 * IsDragging, while the movement itself depends on the capture.
 */
#include "shell/CSpliterWnd.h"

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "shell/AppMessageEvent.h"
#include "shell/LayoutMetrics.h"

namespace
{

// The log placeholder's template height, and the map placeholder's template top and
// height.
constexpr int kLogTemplateHeight = 17;
constexpr int kMapTemplateTop = 20;
constexpr int kMapTemplateHeight = 22;

// Black and white pixels in turn: the halftone of a bar being dragged.
wxBrush HalftoneBrush()
{
    wxImage pattern(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Pixel (0,0) is black and (1,0) white; the even tile size keeps the pattern unbroken
            // where tiles meet.
            const unsigned char value = (x + y) % 2 == 0 ? 0 : 255;
            pattern.SetRGB(x, y, value, value, value);
        }
    return wxBrush(wxBitmap(pattern));
}

} // namespace

CSpliterWnd::CSpliterWnd(int watchedControlId) : watchedControlId_(watchedControlId) {}

CSpliterWnd::CSpliterWnd(int watchedControlId, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                         const wxSize& size)
    : watchedControlId_(watchedControlId)
{
    Create(parent, id, pos, size);
}

bool CSpliterWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, pos, size, wxBORDER_NONE))
        return false;
    SetCursor(wxCursor(wxCURSOR_SIZENS));
    Bind(wxEVT_LEFT_DOWN, &CSpliterWnd::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CSpliterWnd::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CSpliterWnd::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSpliterWnd::OnCaptureLost, this);
    Bind(wxEVT_PAINT, &CSpliterWnd::OnPaint, this);
    return true;
}

int CSpliterWnd::MaximumBottom(bool hasLogPlaceholder, int logPlaceholderBottom)
{
    // If LayoutMetrics leaves 17 as it is, a placeholder bottom of 400 gives 383. Without a
    // placeholder the result is -17, which no bar below the minimum top can meet, so it stays put.
    return (hasLogPlaceholder ? logPlaceholderBottom : 0) - LayoutMetrics::Get(kLogTemplateHeight);
}

int CSpliterWnd::MinimumTop()
{
    return LayoutMetrics::Get(kMapTemplateTop) + LayoutMetrics::Get(kMapTemplateHeight);
}

bool CSpliterWnd::Accepts(int minimumTop, int maximumBottom, const wxRect& candidate)
{
    // The top limit is exclusive and the bottom one inclusive: with 42 and 383, a bar 10 high may
    // have its top from 43 to 373.
    return minimumTop < candidate.y && candidate.y + candidate.height <= maximumBottom;
}

bool CSpliterWnd::IsPlainLeftDrag(const wxMouseState& state)
{
    return state.LeftIsDown() && !state.ShiftDown() && !state.ControlDown() &&
           !state.MiddleIsDown() && !state.RightIsDown() && !state.Aux1IsDown() &&
           !state.Aux2IsDown();
}

// The limits are taken afresh at every press, so a resize between drags counts.
void CSpliterWnd::OnLeftDown(wxMouseEvent& event)
{
    dragStartTop_ = GetRect().y;
    wxWindow* parent = GetParent();
    wxWindow* log = parent != nullptr ? parent->FindWindow(kLogPlaceholderId) : nullptr;
    // GetBottom() is the last row inside the rectangle, so 1 is added to get the exclusive edge
    // that Accepts compares with.
    maximumBottom_ =
        MaximumBottom(log != nullptr, log != nullptr ? log->GetRect().GetBottom() + 1 : 0);
    minimumTop_ = MinimumTop();
    // Without the watched control the bar can still be moved, but shows no halftone.
    if (parent != nullptr && parent->FindWindow(watchedControlId_) != nullptr)
    {
        dragging_ = true;
        Refresh();
    }
    // The capture keeps motion events coming when the pointer leaves the thin bar.
    if (!HasCapture())
        CaptureMouse();
    event.Skip();
}

void CSpliterWnd::OnMotion(wxMouseEvent& event)
{
    if (HasCapture() && IsPlainLeftDrag(event))
    {
        wxRect candidate = GetRect();
        // The event's y counts from the bar's own top, so the top follows the pointer: at 100 with
        // y -8 it goes to 92. A refused position is skipped, not clamped to the limit.
        candidate.y += event.GetY();
        if (Accepts(minimumTop_, maximumBottom_, candidate))
        {
            SetSize(candidate);
            Refresh();
        }
    }
    event.Skip();
}

void CSpliterWnd::OnLeftUp(wxMouseEvent& event)
{
    const int top = GetRect().y;
    if (top != dragStartTop_)
    {
        const int moved = top - dragStartTop_;
        // The start moves along, so another release without movement sends nothing. Going from 100
        // to 92 sends -8.
        dragStartTop_ = top;
        if (wxWindow* parent = GetParent())
        {
            AppMessageEvent message(kMovedMessage, 0, moved);
            message.SetEventObject(this);
            // The parent handles this before the call returns, while IsDragging() still gives the
            // drag's value and the mouse is still captured.
            parent->GetEventHandler()->ProcessEvent(message);
        }
    }
    dragging_ = false;
    Refresh();
    if (HasCapture())
        ReleaseMouse();
    event.Skip();
}

// The capture is already gone, so it must not be released here. The bar stays where it was dragged
// and the parent gets no message.
void CSpliterWnd::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    dragging_ = false;
    Refresh();
}

void CSpliterWnd::OnPaint(wxPaintEvent& /*event*/)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    const wxBrush face(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(face);
    dc.DrawRectangle(wxRect(client));
    dc.SetBrush(dragging_ ? HalftoneBrush() : face);
    // The halftone covers only the top 10 rows; a taller bar shows the plain face below.
    dc.DrawRectangle(0, 0, client.x, 10);
}
