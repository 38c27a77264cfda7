#pragma once
// A slider that hands the keyboard focus back to where it came from, ignores the
// owner's moves while the user drags its thumb and marks the start, middle and end of
// its range with three small ticks.
#include "shell/KfDirectSliderCtrl.h"

class KfNonFocusSliderCtrl : public KfDirectSliderCtrl
{
public:
    using KfDirectSliderCtrl::KfDirectSliderCtrl;

    // Ignored while the user moves the thumb.
    void SetPos(int position) override;
    bool IsTracking() const { return tracking_; }

protected:
    void OnReflectedScroll(int code) override;
    void Paint(wxDC& dc) override;
    bool DrawsFocusCue() const override { return false; }
    void HandleSetFocus(wxFocusEvent& event) override;

private:
    bool tracking_ = false;
};
