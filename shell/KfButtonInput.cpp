/*
 * Turns a control's mouse, key and focus events into a pushed and hovered look and into button
 * events. Attach binds the handlers; they feed the small state methods, redraw the button and send
 * a click when a mouse or space bar press is completed. The mouse press is kept in push_ and the
 * space bar in keyPushed_, so either can end without disturbing the other.
 */
#include "shell/KfButtonInput.h"

#include <wx/control.h>
#include <wx/defs.h>

bool KfButtonInput::Move(bool inside)
{
    // Both states are updated on each move and their changes joined, so one redraw covers them.
    bool changed = push_.Move(inside);
    if (inside != hover_)
    {
        hover_ = inside;
        changed = true;
    }
    return changed;
}

bool KfButtonInput::KeyDown(int keyCode)
{
    if (keyCode != WXK_SPACE)
        return false;
    // Key repeat only sets the flag again; the click waits for the release.
    keyPushed_ = true;
    return true;
}

bool KfButtonInput::KeyUp(int keyCode)
{
    if (keyCode != WXK_SPACE || !keyPushed_)
        return false;
    keyPushed_ = false;
    return true;
}

namespace
{

void SendClick(wxControl* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

bool Inside(wxControl* button, const wxPoint& point)
{
    // Mouse positions count from the client area's corner: in a button 80 wide, x 79 is inside and
    // 80 is not.
    return wxRect(button->GetClientSize()).Contains(point);
}

} // namespace

void KfButtonInput::Attach(wxControl* button)
{
    auto down = [this, button](wxMouseEvent& /*event*/)
    {
        button->SetFocus();
        Down();
        // Capture brings the release here even when the pointer has left the button. It is taken
        // once, to match the single release.
        if (!button->HasCapture())
            button->CaptureMouse();
        button->Refresh();
    };
    button->Bind(wxEVT_LEFT_DOWN, down);
    // A double click is a second press: two clicks.
    button->Bind(wxEVT_LEFT_DCLICK, down);
    button->Bind(wxEVT_LEFT_UP,
                 [this, button](wxMouseEvent& event)
                 {
                     if (!IsCaptured())
                         return;
                     const bool click = Up(Inside(button, event.GetPosition()));
                     if (button->HasCapture())
                         button->ReleaseMouse();
                     button->Refresh();
                     // Sent last, because the click's handler may open a dialog; by then the press
                     // is over and the mouse is free.
                     if (click)
                         SendClick(button);
                 });
    button->Bind(wxEVT_MOTION,
                 [this, button](wxMouseEvent& event)
                 {
                     if (Move(Inside(button, event.GetPosition())))
                         button->Refresh();
                     event.Skip();
                 });
    button->Bind(wxEVT_LEAVE_WINDOW,
                 [this, button](wxMouseEvent& /*event*/)
                 {
                     Leave();
                     button->Refresh();
                 });
    button->Bind(wxEVT_MOUSE_CAPTURE_LOST,
                 [this, button](wxMouseCaptureLostEvent& /*event*/)
                 {
                     // wx expects a window that captures the mouse to handle this event; no
                     // release will follow to end the press.
                     Cancel();
                     button->Refresh();
                 });
    button->Bind(wxEVT_KEY_DOWN,
                 [this, button](wxKeyEvent& event)
                 {
                     if (!KeyDown(event.GetKeyCode()))
                     {
                         // Other keys go on to wx, which needs them for things like Tab
                         // navigation.
                         event.Skip();
                         return;
                     }
                     button->Refresh();
                 });
    button->Bind(wxEVT_KEY_UP,
                 [this, button](wxKeyEvent& event)
                 {
                     if (!KeyUp(event.GetKeyCode()))
                     {
                         event.Skip();
                         return;
                     }
                     button->Refresh();
                     SendClick(button);
                 });
    // Without this, a space bar pressed here and released in another window would leave the button
    // looking pushed.
    auto focus = [this, button](wxFocusEvent& event)
    {
        DropKey();
        button->Refresh();
        event.Skip();
    };
    button->Bind(wxEVT_SET_FOCUS, focus);
    button->Bind(wxEVT_KILL_FOCUS, focus);
}
