#pragma once
// The look of the drop-down menu button as the mouse, the focus and the menu move it:
// 1 normal, 2 hot, 3 pressed (menu open), 4 disabled, 5 defaulted (focused after the
// menu). Each event returns whether the look changed, so the button knows to repaint.
class CMenuButtonLook
{
public:
    static constexpr int kNormal = 1;
    static constexpr int kHot = 2;
    static constexpr int kPressed = 3;
    static constexpr int kDisabled = 4;
    static constexpr int kDefaulted = 5;

    int Get() const { return state_; }

    // Only a normal button turns hot under the mouse.
    bool MouseMove() { return state_ == kNormal ? Set(kHot) : false; }
    bool MouseLeave() { return Set(kNormal); }
    bool LeftDown() { return Set(kPressed); }
    bool LeftUp() { return Set(kHot); }
    bool MenuClosed() { return Set(kDefaulted); }
    bool SetFocus() { return Set(kDefaulted); }
    bool KillFocus() { return Set(kNormal); }
    bool Enable(bool enabled) { return Set(enabled ? kNormal : kDisabled); }
    // The owner's report of where the cursor is: outside the button it loses its hot or
    // pressed look, but a focused (defaulted) one keeps its look.
    bool TrackCursor(bool outside)
    {
        if (state_ == kDisabled || state_ == kNormal)
            return false;
        return outside && state_ != kDefaulted ? Set(kNormal) : false;
    }

private:
    bool Set(int state)
    {
        const bool changed = state != state_;
        state_ = state;
        return changed;
    }

    int state_ = kNormal;
};
