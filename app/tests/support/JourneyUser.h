#pragma once
// What a person does at the display, for journey tests: keys pressed and buttons clicked
// through the display server (they go to the window with the keyboard focus, or under
// the pointer), and answers given in the program's own modal boxes once the box is up
// and has the keyboard. A test program that uses these runs alone (RUN_SERIAL), for the
// display's one keyboard focus and one pointer. UI thread only; header only.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/window.h>

namespace journey
{

// A key as the keyboard gives it: down and up.
inline void Press(int key, int modifiers = wxMOD_NONE)
{
    wxUIActionSimulator keyboard;
    keyboard.Char(key, modifiers);
}

// A left click in the middle of the window, with the pointer moved there first.
inline void ClickOn(wxWindow* window)
{
    const wxRect screen = window->GetScreenRect();
    wxUIActionSimulator mouse;
    mouse.MouseMove(screen.x + screen.width / 2, screen.y + screen.height / 2);
    mouse.MouseClick();
}

// The first window of the kind under the root (the root included), or null.
template <typename Window> Window* FindChild(wxWindow* root)
{
    if (auto* found = dynamic_cast<Window*>(root))
        return found;
    for (wxWindow* child : root->GetChildren())
        if (Window* found = FindChild<Window>(child))
            return found;
    return nullptr;
}

// Whether the keyboard focus is on the window or inside it.
inline bool FocusIsIn(const wxWindow* window)
{
    for (const wxWindow* focus = wxWindow::FindFocus(); focus != nullptr;
         focus = focus->GetParent())
        if (focus == window)
            return true;
    return false;
}

// The dialogs whose modal runs are going on, innermost last; the toolkit's message boxes
// among them, which are not in the list of top-level windows.
class ModalRuns : public wxModalDialogHook
{
public:
    ModalRuns() { Register(); }
    ~ModalRuns() override { Unregister(); }
    wxDialog* Innermost() const { return runs_.empty() ? nullptr : runs_.back(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        runs_.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override { std::erase(runs_, dialog); }

private:
    std::vector<wxDialog*> runs_;
};

// The user answers the innermost modal box: once it is up and holds the keyboard, the
// answer (keys) is given, once. Until then the box is only brought to the front, which
// without a window manager is what gives a new window the keyboard.
class AnswerModal
{
public:
    AnswerModal(const ModalRuns& runs, std::function<void(wxDialog&)> answer)
        : runs_(runs), answer_(std::move(answer))
    {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
        timer_.Start(50);
    }
    ~AnswerModal() { timer_.Stop(); }
    bool Answered() const { return answered_; }

private:
    void Look()
    {
        wxDialog* box = runs_.Innermost();
        if (box == nullptr || answered_)
            return;
        if (!box->IsActive())
        {
            box->Raise();
            return;
        }
        answered_ = true;
        timer_.Stop();
        answer_(*box);
    }

    const ModalRuns& runs_;
    std::function<void(wxDialog&)> answer_;
    wxTimer timer_;
    bool answered_ = false;
};

// Ends a test program whose run hung inside a modal loop the test cannot leave.
class HangGuard
{
public:
    explicit HangGuard(const char* what, int milliseconds = 60000) : what_(what)
    {
        timer_.Bind(wxEVT_TIMER,
                    [this](wxTimerEvent&)
                    {
                        fprintf(stderr, "hung: %s\n", what_);
                        std::_Exit(1);
                    });
        timer_.StartOnce(milliseconds);
    }
    ~HangGuard() { timer_.Stop(); }

private:
    const char* what_;
    wxTimer timer_;
};

} // namespace journey
