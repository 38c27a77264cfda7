// The focus ring over real windows: which window the next and previous moves reach.
#include <wx/button.h>

#include "app/CTabManager.h"
#include "app/tests/support/PaneTestWx.h"

namespace
{

// Holds a frame with three buttons, ids 100 to 102, placed 30 pixels apart. The ring starts empty
// and each test registers what it needs, so button numbers match ring places only after AddAll().
class TabRing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PANE_REQUIRE_WX();
        frame_ = new wxFrame(nullptr, wxID_ANY, "ring");
        for (int i = 0; i < 3; ++i)
            buttons_[i] = new wxButton(frame_, 100 + i, "b", wxPoint(0, 30 * i));
        frame_->Show();
        pane_test::Pump();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp ended early, and then there is no frame to destroy.
        if (frame_ != nullptr)
            frame_->Destroy();
        // Destroying a frame only marks it for deletion. The event loop has to run once more
        // before it and its buttons are gone.
        if (pane_test::WxEnvironment::Ready())
            pane_test::Pump();
    }
    void AddAll()
    {
        for (wxButton* button : buttons_)
            ring_.AddWindow(button);
    }

    wxFrame* frame_ = nullptr;
    wxButton* buttons_[3] = {};
    CTabManager ring_;
};

TEST_F(TabRing, NextAndPreviousWrapAndSkipWindowsThatCannotTakeTheFocus)
{
    AddAll();
    buttons_[1]->Disable();
    // Nothing is current yet, so the first move forward lands on place 0.
    ring_.FocusNext();
    EXPECT_EQ(ring_.GetFocusWindow(), buttons_[0]);
    ring_.FocusNext();
    EXPECT_EQ(ring_.GetFocusWindow(), buttons_[2]) << "the disabled window is skipped";
    ring_.FocusNext();
    EXPECT_EQ(ring_.GetFocusWindow(), buttons_[0]) << "wraps at the end";
    buttons_[2]->Hide();
    // With button 1 disabled and button 2 hidden, the search goes back from 0 past both and ends
    // where it began.
    ring_.FocusPrevious();
    EXPECT_EQ(ring_.GetFocusWindow(), buttons_[0]) << "nothing else can take the focus";
}

TEST_F(TabRing, PreviousFromNothingIsTheLastWindow)
{
    AddAll();
    ring_.FocusPrevious();
    EXPECT_EQ(ring_.GetFocusWindow(), buttons_[2]);
}

TEST_F(TabRing, TheOnlyWindowStaysCurrent)
{
    ring_.AddWindow(buttons_[0]);
    ring_.SetFocusWindow(buttons_[0], false);
    EXPECT_EQ(ring_.GetFocusWindow(), buttons_[0]);
    ring_.FocusNext();
    EXPECT_EQ(ring_.GetFocusWindow(), buttons_[0]);
}

TEST_F(TabRing, SetFocusWindowRules)
{
    AddAll();
    buttons_[2]->Disable();
    ring_.SetFocusWindow(buttons_[2], true);
    EXPECT_EQ(ring_.GetFocusWindow(), nullptr) << "a disabled window does not become current";
    ring_.SetFocusWindow(frame_, true);
    EXPECT_EQ(ring_.GetFocusWindow(), nullptr) << "an unregistered window changes nothing";
    // Both earlier calls were turned down, so there is still no current window and the next one is
    // place 0.
    ring_.SetFocusWindow(nullptr, false);
    EXPECT_EQ(ring_.GetFocusWindow(), buttons_[0]) << "null picks the next window";
}

TEST_F(TabRing, AddingReplacingAndMoving)
{
    EXPECT_EQ(ring_.AddWindow(nullptr), -1);
    EXPECT_EQ(ring_.AddWindow(buttons_[0]), 0);
    EXPECT_EQ(ring_.AddWindow(buttons_[1]), 1);
    // The result is the place in the ring, which now reads 0, 1, 0.
    EXPECT_EQ(ring_.AddWindow(buttons_[0]), 2) << "a second add appends again";
    EXPECT_FALSE(ring_.ReplaceWindow(buttons_[2], buttons_[1])) << "old window not registered";
    // Swaps in place: the ring becomes 0, 2, 0 and keeps its length.
    EXPECT_TRUE(ring_.ReplaceWindow(buttons_[1], buttons_[2]));
    ring_.SetFocusWindow(buttons_[2], false);
    EXPECT_EQ(ring_.GetFocusWindow(), buttons_[2]);
    // Only places 0 to 2 exist, so 5 is refused although the window is registered.
    EXPECT_FALSE(ring_.SetWindowAt(5, buttons_[2]));
    EXPECT_FALSE(ring_.SetWindowAt(0, buttons_[1]))
        << "the replaced window is no longer registered";
    EXPECT_TRUE(ring_.SetWindowAt(0, buttons_[2]));
}

TEST_F(TabRing, ADestroyedWindowIsSkippedNotTouched)
{
    AddAll();
    // A child window is deleted at once, so buttons_[0] dangles from here on and must not be used
    // again in this test.
    buttons_[0]->Destroy();
    pane_test::Pump();
    ring_.FocusNext();
    EXPECT_EQ(ring_.GetFocusWindow(), buttons_[1]);
    // From button 1 the first call reaches button 2. The second wraps, passes the dead place 0 and
    // arrives at button 1 again.
    ring_.FocusNext();
    ring_.FocusNext();
    EXPECT_EQ(ring_.GetFocusWindow(), buttons_[1]) << "the destroyed place is never chosen";
}

} // namespace
