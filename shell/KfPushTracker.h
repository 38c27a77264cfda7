#pragma once
// How a push button follows the left mouse button: pressed on the button, it looks
// pushed while the pointer stays over it and clicks when released there; released
// elsewhere, or robbed of the mouse, it lets go without a click.
class KfPushTracker
{
public:
    void Down()
    {
        captured_ = true;
        pushed_ = true;
    }
    // True when the pushed look changed.
    bool Move(bool inside)
    {
        const bool pushed = captured_ && inside;
        const bool changed = pushed != pushed_;
        pushed_ = pushed;
        return changed;
    }
    // True for a click.
    bool Up(bool inside)
    {
        const bool click = captured_ && inside;
        captured_ = false;
        pushed_ = false;
        return click;
    }
    void Cancel()
    {
        captured_ = false;
        pushed_ = false;
    }
    bool IsCaptured() const { return captured_; }
    bool IsPushed() const { return pushed_; }

private:
    bool captured_ = false;
    bool pushed_ = false;
};
