/*
 * Paints the picture that belongs to state_ and lets pointer moves and presses change that state.
 * A move turns normal into hot and on into on-and-hot; a press then swaps the two hot states, so a
 * press toggles only after a move or SetState has made the button hot. The parent handles a move
 * at once, but hears of a press later through the event queue.
 */
#include "shell/CIconButton.h"

#include <wx/dcclient.h>

#include "shell/AppMessageEvent.h"
#include "shell/KfPixmapButton.h"
#include "shell/MessageIds.h"

CIconButton::CIconButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, pos, size);
}

bool CIconButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE))
        return false;
    Bind(wxEVT_PAINT, &CIconButton::OnPaint, this);
    Bind(wxEVT_MOTION, &CIconButton::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CIconButton::OnLeftDown, this);
    return true;
}

void CIconButton::SetStateBitmap(int state, std::unique_ptr<XpPixmap32> bitmap)
{
    // A picture for an unknown state is dropped and freed on return.
    if (state < kNormal || state > kOnHot)
        return;
    bitmaps_[state] = std::move(bitmap);
    // Pictures may be set before Create, when there is no window to repaint yet.
    if (GetHandle() != nullptr)
        Refresh();
}

void CIconButton::SetState(int state)
{
    state_ = state;
    if (GetHandle() != nullptr)
        Refresh();
}

void CIconButton::OnMotion(wxMouseEvent& event)
{
    if (state_ == kNormal || state_ == kOn)
    {
        state_ = state_ == kNormal ? kHot : kOnHot;
        Refresh();
    }
    // The parent follows the pointer over its buttons as if it were over the parent itself.
    if (wxWindow* parent = GetParent())
    {
        wxMouseEvent move(wxEVT_MOTION);
        // GetPosition is relative to the parent, which is the coordinate system the parent's own
        // mouse events use.
        move.SetPosition(GetPosition());
        move.SetLeftDown(true);
        move.SetEventObject(parent);
        move.SetId(parent->GetId());
        parent->ProcessWindowEvent(move);
    }
    event.Skip();
}

void CIconButton::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    clicked_ = true;
    if (state_ == kOnHot || state_ == kHot)
    {
        state_ = state_ == kOnHot ? kHot : kOnHot;
        Refresh();
    }
    // Queued after the state has changed, so the message carries the new state; wxQueueEvent takes
    // ownership of the event.
    if (wxWindow* parent = GetParent())
        wxQueueEvent(parent,
                     new AppMessageEvent(kMsgIconButtonToggled, GetId(), state_ == kOnHot ? 1 : 0));
}

void CIconButton::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    // SetState stores any number, so one outside the hot and on states falls back to the normal
    // picture instead of indexing past the array.
    KfPixmapButton::PaintOnFace(
        dc, bitmaps_[state_ >= kHot && state_ <= kOnHot ? state_ : kNormal].get());
}
