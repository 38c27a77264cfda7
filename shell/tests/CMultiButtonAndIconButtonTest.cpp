// The two smaller picture buttons in a real window: the states the pointer and the left
// button give them, and what the toggling one tells its parent.

#include <gtest/gtest.h>

#include <vector>

#include "shell/AppMessageEvent.h"
#include "shell/CIconButton.h"
#include "shell/CMultiButton.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/ShownFrameTest.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace
{

const testing::Environment* const kWx = testing::AddGlobalTestEnvironment(new WxTestEnvironment(
    "shell_CMultiButtonAndIconButtonTest", WxTestEnvironment::WxChecks::FailTheTest));

enum class Mouse
{
    Down,
    Up,
    Move
};

// The pointer as the window's own event: moves come with the left button up.
void Give(wxWindow* window, Mouse what)
{
    // Any value other than Down or Up becomes a motion event.
    const wxEventType type = what == Mouse::Down ? wxEVT_LEFT_DOWN
                             : what == Mouse::Up ? wxEVT_LEFT_UP
                                                 : wxEVT_MOTION;
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(4, 4));
    // Keeps the button up for moves, so the left-down flag the parent records at the end of this
    // file can only have been set by the icon button.
    event.SetLeftDown(what == Mouse::Down);
    event.SetEventObject(window);
    // ProcessEvent runs the handlers before it returns, so the state can be checked right after
    // Give, and the result does not depend on where the real pointer is.
    window->GetEventHandler()->ProcessEvent(event);
}

class PictureButtons : public ShownFrameTest
{
protected:
    void SetUp() override
    {
        ShownFrameTest::SetUp();
        // Without a panel there is nothing to bind to, and the calls below would go through a null
        // pointer.
        if (panel_ == nullptr)
            return;
        panel_->Bind(EVT_APP_MESSAGE,
                     [this](AppMessageEvent& event) {
                         toggles_.push_back({int(event.GetWParam()), int(event.GetLParam())});
                     });
        // wxWidgets does not pass mouse events up to parent windows by itself, so a motion
        // recorded here was forwarded on purpose by the button.
        panel_->Bind(wxEVT_MOTION,
                     [this](wxMouseEvent& event) {
                         parentMoves_.push_back({event.GetPosition(), event.LeftIsDown()});
                     });
    }

    struct Toggle
    {
        int id;
        int on;
        // Lets googletest compare whole vectors of these records in one check.
        bool operator==(const Toggle&) const = default;
    };
    struct Move
    {
        wxPoint at;
        bool left;
        bool operator==(const Move&) const = default;
    };

    std::vector<Toggle> toggles_;
    std::vector<Move> parentMoves_;
};

TEST_F(PictureButtons, MultiButtonFollowsThePointerButNeverLeavesItsDisabledState)
{
    auto* button = new CMultiButton(panel_, 1020, "Go", wxPoint(10, 10), wxSize(60, 24));
    struct Step
    {
        Mouse what;
        int state;
    };
    // One running sequence, in which each state builds on the step before. A move does not disturb
    // a pressed button, and releasing it gives normal rather than hot, although the pointer is
    // still inside; only the next move makes it hot again.
    const Step steps[] = {
        {Mouse::Move, CMultiButton::kHot},     {Mouse::Down, CMultiButton::kPressed},
        {Mouse::Move, CMultiButton::kPressed}, {Mouse::Up, CMultiButton::kNormal},
        {Mouse::Move, CMultiButton::kHot},     {Mouse::Move, CMultiButton::kHot}};
    for (const Step& step : steps)
    {
        Give(button, step.what);
        EXPECT_EQ(button->GetState(), step.state) << int(step.what);
    }
    button->SetState(CMultiButton::kDisabled);
    for (const Mouse what : {Mouse::Move, Mouse::Down, Mouse::Up})
    {
        Give(button, what);
        EXPECT_EQ(button->GetState(), CMultiButton::kDisabled) << int(what);
    }
}

TEST_F(PictureButtons, MultiButtonTakesItsSizeWhenItPaints)
{
    auto* button = new CMultiButton(panel_, 1021, "Go", wxPoint(10, 10), wxSize(60, 24));
    // The new size does not have to be in force when the call returns. It is applied while
    // painting, so the test pumps events until it appears, and the position must not shift with
    // it.
    button->SetButtonSize(40, 20);
    EXPECT_TRUE(
        WxTestEnvironment::PumpUntil([button] { return button->GetSize() == wxSize(40, 20); }));
    EXPECT_EQ(button->GetPosition(), wxPoint(10, 10));
}

TEST_F(PictureButtons, IconButtonTogglesOnAPressOnlyWhileHotAndTellsItsParent)
{
    auto* button = new CIconButton(panel_, 1030, wxPoint(30, 40));
    Give(button, Mouse::Down); // not hot yet: stays, still tells the parent "off"
    EXPECT_EQ(button->GetState(), CIconButton::kNormal);
    EXPECT_TRUE(button->WasClicked());
    Give(button, Mouse::Move);
    EXPECT_EQ(button->GetState(), CIconButton::kHot);
    Give(button, Mouse::Down);
    EXPECT_EQ(button->GetState(), CIconButton::kOnHot);
    Give(button, Mouse::Down);
    EXPECT_EQ(button->GetState(), CIconButton::kHot);
    // Puts the button in its "on" state directly; this sends the parent no message, as the count
    // of three below confirms. The move that follows shows that "on" has a hot look of its own.
    button->SetState(CIconButton::kOn);
    Give(button, Mouse::Move);
    EXPECT_EQ(button->GetState(), CIconButton::kOnHot);

    // The messages reach the panel through the event loop, so they are pumped for rather than
    // expected at once.
    EXPECT_TRUE(WxTestEnvironment::PumpUntil([this] { return toggles_.size() == 3; }));
    // One record for each of the three presses: the first, not hot, reports 0, the second switches
    // on and reports 1, the third switches off and reports 0.
    EXPECT_EQ(toggles_, (std::vector<Toggle>{{1030, 0}, {1030, 1}, {1030, 0}}));
    // Each move over the button reaches the parent at the button's corner, left button down.
    EXPECT_EQ(parentMoves_, (std::vector<Move>{{wxPoint(30, 40), true}, {wxPoint(30, 40), true}}));
}

} // namespace
