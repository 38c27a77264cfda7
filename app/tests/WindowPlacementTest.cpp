// Stored main-window placements: the DPI and minimised rules, and re-centring a window
// that lies far off the work area.

#include <gtest/gtest.h>

#include "app/WindowPlacement.h"

namespace
{

TEST(WindowPlacementTest, RecentresOnlyWhenTenPercentOrMoreIsOutside)
{
    const PlacementRect area{0, 0, 1000, 800};
    struct Case
    {
        PlacementRect rect;
        bool moved;
        PlacementRect expected;
    };
    // Shares are measured against the window's own size: 50 of 500 is 10% and moves it, 45 of 500
    // is 9% and does not. Centring keeps the size, so the first case gets left (1000 - 500) / 2 =
    // 250 and top (800 - 500) / 2 = 150.
    const Case cases[] = {
        {{-50, 100, 450, 600}, true, {250, 150, 750, 650}},  // 10% of the width off the left
        {{-45, 100, 455, 600}, false, {-45, 100, 455, 600}}, // 9%
        {{100, 100, 600, 600}, false, {100, 100, 600, 600}}, // inside
        {{600, 700, 1100, 850}, true, {250, 325, 750, 475}}, // off the right and the bottom
    };
    for (const Case& c : cases)
    {
        PlacementRect rect = c.rect;
        EXPECT_EQ(RecentreIfOffWorkArea(area, rect), c.moved) << c.rect.left;
        EXPECT_EQ(rect, c.expected) << c.rect.left;
    }
}

TEST(WindowPlacementTest, EmptyRectangleOutsideIsRecentredWithoutDividingByZero)
{
    // With no width or height there is no share to compute, yet the point lies outside and must go
    // to the centre, 100 / 2 = 50.
    PlacementRect rect{-10, -10, -10, -10};
    EXPECT_TRUE(RecentreIfOffWorkArea({0, 0, 100, 100}, rect));
    EXPECT_EQ(rect, (PlacementRect{50, 50, 50, 50}));
}

TEST(WindowPlacementTest, RoundTripKeepsTheRectangleAtTheSameDpiOnly)
{
    WindowPlacement placement;
    placement.showCommand = WindowPlacement::kShowMaximized;
    placement.normal = {10, 20, 910, 640};
    const std::vector<uint8_t> bytes = placement.Encode(96);
    // Pins the stored layout: byte 0 repeats the total size, and the show command and the DPI are
    // 16-bit values, low byte first, at offsets 8 and 10.
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(bytes[8] | bytes[9] << 8, WindowPlacement::kShowMaximized);
    EXPECT_EQ(bytes[10] | bytes[11] << 8, 96);

    const auto restored = WindowPlacement::Decode(bytes.data(), uint32_t(bytes.size()), 96);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->normal, placement.normal);
    EXPECT_EQ(restored->showCommand, WindowPlacement::kShowMaximized);
    // The same bytes are refused at another DPI, and also when cut short to 40 of their 44 bytes.
    EXPECT_FALSE(WindowPlacement::Decode(bytes.data(), uint32_t(bytes.size()), 120));
    EXPECT_FALSE(WindowPlacement::Decode(bytes.data(), 40, 96));
}

TEST(WindowPlacementTest, MinimisedOrEmptyPlacementsAreNotRestored)
{
    for (int show : {WindowPlacement::kShowMinimized, WindowPlacement::kMinimize})
    {
        WindowPlacement placement;
        placement.showCommand = show;
        // A usable rectangle and a matching DPI leave the show command as the one reason for
        // refusal.
        placement.normal = {0, 0, 100, 100};
        const auto bytes = placement.Encode(96);
        EXPECT_FALSE(WindowPlacement::Decode(bytes.data(), uint32_t(bytes.size()), 96)) << show;
    }
    WindowPlacement empty;
    const auto bytes = empty.Encode(96);
    EXPECT_FALSE(WindowPlacement::Decode(bytes.data(), uint32_t(bytes.size()), 96));
}

} // namespace
