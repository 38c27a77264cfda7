#pragma once
// A toggling 18 x 18 picture button: one 32-bit picture per state (normal, hot, on, on
// and hot), blended over the button face. A press turns the hot look on or off and tells
// the parent with kMsgIconButtonToggled; the pointer over it makes it hot, and the
// parent hears that move too, as a move with the left button down at the button's corner.
#include <memory>

#include <wx/control.h>

#include "media/XpPixmap.h"

class CIconButton : public wxControl
{
public:
    static constexpr int kNormal = 0;
    static constexpr int kHot = 1;
    static constexpr int kOn = 2;
    static constexpr int kOnHot = 3;

    CIconButton() = default;
    CIconButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(18, 18));
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(18, 18));

    // The picture of a state (kNormal .. kOnHot); the button owns it.
    void SetStateBitmap(int state, std::unique_ptr<XpPixmap32> bitmap);
    void SetState(int state);
    int GetState() const { return state_; }
    bool WasClicked() const { return clicked_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    int state_ = kNormal;
    bool clicked_ = false;
    std::unique_ptr<XpPixmap32> bitmaps_[4];
};
