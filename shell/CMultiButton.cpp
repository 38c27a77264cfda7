/*
 * Draws a captioned picture button whose look depends on one state number. The mouse handlers
 * bound in Create and the owner's SetState both go through ChangeState, which asks for a repaint
 * only when the state really changes. OnPaint then picks the picture for that state and draws the
 * caption over it.
 */
#include "shell/CMultiButton.h"

#include <wx/dcclient.h>

#include "shell/KfPixmapButton.h"

namespace
{

// The caption's grey while the button shows its disabled state.
const wxColour kDisabledText(0x8C, 0x8C, 0x8C);

} // namespace

CMultiButton::CMultiButton(wxWindow* parent, wxWindowID id, const wxString& label,
                           const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, label, pos, size);
}

bool CMultiButton::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos, const wxSize& size)
{
    // This style leaves the background to the paint handler, so OnPaint has to cover the whole
    // window.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE))
        return false;
    SetLabel(label);
    Bind(wxEVT_PAINT, &CMultiButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN,
         [this](wxMouseEvent& event)
         {
             if (state_ != kDisabled)
                 ChangeState(kPressed);
             event.Skip();
         });
    Bind(wxEVT_LEFT_UP,
         [this](wxMouseEvent& event)
         {
             if (state_ != kDisabled)
                 ChangeState(kNormal);
             event.Skip();
         });
    Bind(wxEVT_MOTION,
         [this](wxMouseEvent& event)
         {
             // Only the normal state turns hot, so moving with the button held keeps the pressed
             // look and a disabled button stays disabled.
             if (state_ == kNormal)
                 ChangeState(kHot);
             event.Skip();
         });
    return true;
}

void CMultiButton::SetStateBitmap(int state, std::unique_ptr<XpPixmap32> bitmap)
{
    // The state indexes an array of four; a picture for any other number is dropped and freed
    // here.
    if (state < kNormal || state > kHot)
        return;
    bitmaps_[state] = std::move(bitmap);
    // Pictures may be set before Create, when there is no window to repaint yet.
    if (GetHandle() != nullptr)
        Refresh();
}

void CMultiButton::SetButtonSize(int width, int height)
{
    width_ = width;
    height_ = height;
    if (GetHandle() != nullptr)
        Refresh();
}

void CMultiButton::SetState(int state)
{
    ChangeState(state);
}

void CMultiButton::ChangeState(int state)
{
    if (state == state_)
        return;
    state_ = state;
    Refresh();
}

void CMultiButton::OnPaint(wxPaintEvent& /*event*/)
{
    // A width or height of 0 leaves the window's size alone. Comparing first keeps a paint from
    // resizing, and so repainting, over and over.
    if (width_ > 0 && height_ > 0 && GetSize() != wxSize(width_, height_))
        SetSize(width_, height_);
    wxPaintDC dc(this);
    // SetState takes any number, so one outside 1 to 3 falls back to the normal picture: state 2
    // uses bitmaps_[2], state 7 uses bitmaps_[0].
    KfPixmapButton::PaintOnFace(
        dc, bitmaps_[state_ >= kPressed && state_ <= kHot ? state_ : kNormal].get());
    wxString caption = GetLabel();
    caption.Replace("\n", " ");
    dc.SetFont(GetFont());
    dc.SetTextForeground(state_ == kDisabled ? kDisabledText : *wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawLabel(caption, wxRect(GetClientSize()), wxALIGN_CENTRE);
}
