#pragma once
// The program's slider: the mouse wheel never moves it, and it keeps the focus it is
// given without drawing a focus cue.
#include "shell/KfNonFocusSliderCtrl.h"

class CSliderCtrlEx : public KfNonFocusSliderCtrl
{
public:
    using KfNonFocusSliderCtrl::KfNonFocusSliderCtrl;

protected:
    void HandleSetFocus(wxFocusEvent& event) override;
    void HandleWheel(wxMouseEvent& event) override;
};
