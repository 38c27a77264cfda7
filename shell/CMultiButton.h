#pragma once
// A picture with a caption that looks like a button: one 32-bit picture per state
// (normal, pressed, disabled, hot), blended over the button face, with the window text
// centred on one line over it. It reports nothing: the owner reads its state.
#include <memory>

#include <wx/control.h>

#include "media/XpPixmap.h"

class CMultiButton : public wxControl
{
public:
    static constexpr int kNormal = 0;
    static constexpr int kPressed = 1;
    static constexpr int kDisabled = 2;
    static constexpr int kHot = 3;

    CMultiButton() = default;
    CMultiButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // The picture of a state (kNormal .. kHot); the button owns it.
    void SetStateBitmap(int state, std::unique_ptr<XpPixmap32> bitmap);
    // The size the window takes at every paint, in place.
    void SetButtonSize(int width, int height);
    // The disabled look is the owner's to set; enabling the window leaves the state alone.
    void SetState(int state);
    int GetState() const { return state_; }

private:
    void OnPaint(wxPaintEvent& event);
    void ChangeState(int state);

    int state_ = kNormal;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<XpPixmap32> bitmaps_[4];
};
