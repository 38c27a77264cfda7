// Where a click on the slider's channel puts the thumb, and where its parts and ticks lie.

#include <gtest/gtest.h>

#include "shell/KfDirectSliderCtrl.h"
#include "shell/KfSliderGeometry.h"

namespace
{

// Range 0-100 on a channel from x 10 to 110 with a thumb 10 wide: positions are spread
// over the narrowed channel [15, 105).
TEST(KfSliderGeometry, PositionsAClickOnTheChannel)
{
    const wxRect channel(10, 20, 100, 4);
    struct Case
    {
        int x;
        int position;
        bool beyondEnd;
    };
    const Case cases[] = {
        {0, 0, true},     {14, 0, true},    {15, 0, false},   {60, 50, false},
        {104, 98, false}, {105, 100, true}, {300, 100, true},
    };
    for (const Case& c : cases)
    {
        const KfSliderGeometry::Click click =
            KfSliderGeometry::ClickPosition(c.x, channel, 10, 0, 100);
        EXPECT_EQ(click.position, c.position) << c.x;
        EXPECT_EQ(click.beyondEnd, c.beyondEnd) << c.x;
    }
    // A negative range truncates towards its start.
    EXPECT_EQ(KfSliderGeometry::ClickPosition(16, channel, 10, -300, 300).position, -294);
}

TEST(KfSliderGeometry, PlacesTheThreeTicksAtStartCentreAndEnd)
{
    const auto ticks = KfSliderGeometry::TickXs(wxRect(10, 20, 100, 4), 10);
    EXPECT_EQ(ticks[0], 15);
    EXPECT_EQ(ticks[1], 60);
    EXPECT_EQ(ticks[2], 105);
    const auto odd = KfSliderGeometry::TickXs(wxRect(10, 20, 100, 4), 11);
    EXPECT_EQ(odd[0], 15);
    EXPECT_EQ(odd[2], 104);
}

TEST(KfSliderGeometry, ThumbFollowsThePositionAndDraggingStaysInTheRange)
{
    const wxSize client(216, 30);
    const wxRect channel = KfSliderGeometry::ChannelRect(client);
    EXPECT_EQ(channel.x, 8);
    EXPECT_EQ(channel.width, 200);
    // With at least a pixel per step, the thumb's centre leads back to its position.
    for (int position : {-50, 0, 37, 50})
    {
        const wxRect thumb = KfSliderGeometry::ThumbRect(client, -50, 50, position);
        const int centre = thumb.x + thumb.width / 2;
        EXPECT_EQ(KfSliderGeometry::NearestPosition(centre, channel, thumb.width, -50, 50),
                  position);
    }
    EXPECT_EQ(KfSliderGeometry::NearestPosition(-50, channel, 11, -300, 300), -300);
    EXPECT_EQ(KfSliderGeometry::NearestPosition(900, channel, 11, -300, 300), 300);
    EXPECT_EQ(KfSliderGeometry::NearestPosition(50, channel, 11, 5, 5), 5);
}

TEST(KfDirectSliderCtrl, ChoosesThumbPartAndState)
{
    EXPECT_EQ(KfDirectSliderCtrl::ThumbPart(0), 4);
    EXPECT_EQ(KfDirectSliderCtrl::ThumbPart(KfDirectSliderCtrl::kStyleTop), 5);
    EXPECT_EQ(KfDirectSliderCtrl::ThumbPart(KfDirectSliderCtrl::kStyleVertical), 8);
    EXPECT_EQ(KfDirectSliderCtrl::ThumbPart(KfDirectSliderCtrl::kStyleVertical |
                                            KfDirectSliderCtrl::kStyleTop),
              7);
    EXPECT_EQ(KfDirectSliderCtrl::ThumbPart(KfDirectSliderCtrl::kStyleBoth |
                                            KfDirectSliderCtrl::kStyleVertical),
              3);
    EXPECT_EQ(KfDirectSliderCtrl::ThumbState(false, true, true), 5);
    EXPECT_EQ(KfDirectSliderCtrl::ThumbState(true, true, true), 3);
    EXPECT_EQ(KfDirectSliderCtrl::ThumbState(true, false, true), 2);
    EXPECT_EQ(KfDirectSliderCtrl::ThumbState(true, false, false), 1);
}

} // namespace
