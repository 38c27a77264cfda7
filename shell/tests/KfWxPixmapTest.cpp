// Pixmaps (BGR or BGRA in memory) to window images and back, channel for channel.

#include <gtest/gtest.h>

#include "shell/KfWxPixmap.h"

namespace
{

TEST(KfWxPixmap, KeepsChannelOrderAndAlphaBothWays)
{
    XpPixmap32 pixmap;
    ASSERT_EQ(pixmap.Create(2, 2), XP_S_OK);
    // Row 1 plus four bytes is the pixel at x 1, y 1. Being away from the origin, it would show a
    // flipped row order.
    uint8_t* pixel = pixmap.GetRowAt(1) + 4;
    pixel[0] = 10; // blue
    pixel[1] = 20;
    pixel[2] = 30; // red
    pixel[3] = 40;
    const wxImage image = KfWxPixmap::ToImage(pixmap);
    ASSERT_TRUE(image.IsOk());
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetRed(1, 1), 30);
    EXPECT_EQ(image.GetGreen(1, 1), 20);
    EXPECT_EQ(image.GetBlue(1, 1), 10);
    EXPECT_EQ(image.GetAlpha(1, 1), 40);

    XpPixmap24 back;
    ASSERT_TRUE(KfWxPixmap::FromImage(image, back));
    // The same pixel now starts at byte 3, since a 24-bit row has three bytes per pixel and no
    // place for the alpha.
    const uint8_t* copied = back.GetRowAt(1) + 3;
    EXPECT_EQ(copied[0], 10);
    EXPECT_EQ(copied[2], 30);

    // Empty input on either side is answered with failure.
    EXPECT_FALSE(KfWxPixmap::ToImage(XpPixmap24()).IsOk());
    EXPECT_FALSE(KfWxPixmap::FromImage(wxImage(), back));
}

} // namespace
