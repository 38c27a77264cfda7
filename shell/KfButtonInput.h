#pragma once
// What the pixmap buttons draw from and click on, as the user's mouse and keyboard leave
// it: the pointer over the button, the left button held on it, the space bar held. Both
// buttons follow the user the same way; only their drawing differs.
#include "shell/KfPushTracker.h"

class wxControl;

class KfButtonInput
{
public:
    // Follows the button's mouse, key and focus events: each feeds this state, a change
    // redraws the button, a click sends it a button event. Called once from the button's
    // Create; the input is the button's member, so it lives as long as the bindings.
    void Attach(wxControl* button);

    // The left button went down on the button.
    void Down() { push_.Down(); }
    bool IsCaptured() const { return push_.IsCaptured(); }
    // The left button came up; true when that is a click.
    bool Up(bool inside) { return push_.Up(inside); }
    // The pointer moved; true when the look changes.
    bool Move(bool inside);
    void Leave() { hover_ = false; }
    // The mouse was taken away: let go without a click.
    void Cancel() { push_.Cancel(); }
    // A key went down; true when it is the button's own key (the space bar).
    bool KeyDown(int keyCode);
    // A key came up; true when that is a click (the space bar pushed on this button).
    bool KeyUp(int keyCode);
    // Focus came or went: a space bar held across it clicks nothing.
    void DropKey() { keyPushed_ = false; }

    bool IsPushed() const { return push_.IsPushed() || keyPushed_; }
    bool IsHover() const { return hover_; }

private:
    KfPushTracker push_;
    bool hover_ = false;
    bool keyPushed_ = false;
};
