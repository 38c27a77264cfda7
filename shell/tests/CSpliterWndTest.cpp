// The splitter's drag limits and which drags move it.

#include <gtest/gtest.h>

#include <wx/mousestate.h>

#include "shell/CSpliterWnd.h"
#include "shell/LayoutMetrics.h"

namespace
{

class CSpliterWndLimits : public testing::Test
{
protected:
    void SetUp() override
    {
        LayoutMetrics::Reset();
        LayoutMetrics::Set(17, 120); // log placeholder's template height
        LayoutMetrics::Set(20, 40);  // map placeholder's template top
        LayoutMetrics::Set(22, 200); // and height
    }
    void TearDown() override { LayoutMetrics::Reset(); }
};

TEST_F(CSpliterWndLimits, KeepBothPanesAtTheirTemplateHeights)
{
    EXPECT_EQ(CSpliterWnd::MinimumTop(), 240);
    EXPECT_EQ(CSpliterWnd::MaximumBottom(true, 700), 580);
    // Without the log placeholder no position passes the bottom test.
    EXPECT_EQ(CSpliterWnd::MaximumBottom(false, 700), -120);
}

TEST_F(CSpliterWndLimits, AcceptsTopsStrictlyBelowTheMinimumAndBottomsUpToTheMaximum)
{
    struct Case
    {
        int top;
        bool accepted;
    };
    // A 10-pixel splitter between minimum top 240 and maximum bottom 580.
    const Case cases[] = {{239, false}, {240, false}, {241, true}, {570, true}, {571, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CSpliterWnd::Accepts(240, 580, wxRect(0, c.top, 300, 10)), c.accepted) << c.top;
    EXPECT_FALSE(
        CSpliterWnd::Accepts(240, CSpliterWnd::MaximumBottom(false, 700), wxRect(0, 300, 300, 10)));
}

TEST(CSpliterWnd, MovesOnlyWithTheLeftButtonAlone)
{
    wxMouseState left;
    left.SetLeftDown(true);
    EXPECT_TRUE(CSpliterWnd::IsPlainLeftDrag(left));

    wxMouseState none;
    EXPECT_FALSE(CSpliterWnd::IsPlainLeftDrag(none));
    wxMouseState shift = left;
    shift.SetShiftDown(true);
    EXPECT_FALSE(CSpliterWnd::IsPlainLeftDrag(shift));
    wxMouseState control = left;
    control.SetControlDown(true);
    EXPECT_FALSE(CSpliterWnd::IsPlainLeftDrag(control));
    wxMouseState right = left;
    right.SetRightDown(true);
    EXPECT_FALSE(CSpliterWnd::IsPlainLeftDrag(right));
}

} // namespace
