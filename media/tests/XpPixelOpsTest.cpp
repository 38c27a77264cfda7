// Blend arithmetic, clipping, scaled copies and rotations, pixel for pixel.
#include <gtest/gtest.h>

#include <memory>

#include "media/XpPixelOps.h"

namespace
{

// Steps by the pixmap's own pixel size, so one helper serves both the 24-bit and the 32-bit
// pixmaps. It checks no range: x and y must lie inside the created size.
uint8_t* At(XpPixmapBase& p, int x, int y)
{
    return p.GetRowAt(y) + x * p.GetPixelBytes();
}

// Stores blue first, then green and red. Alpha is written only when a pixel has four bytes; in a
// 24-bit pixmap a fourth byte would land on the next pixel's blue.
void Set(XpPixmapBase& p, int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255)
{
    uint8_t* px = At(p, x, y);
    px[0] = b;
    px[1] = g;
    px[2] = r;
    if (p.GetPixelBytes() == 4)
        px[3] = a;
}

// The change (source - target) * alpha is shifted right by 8, which floors negative values too.
// Going from 255 down to 0 at alpha 128 gives -32640 >> 8 = -128 and so 127; rounding toward zero
// would give 128. Full alpha has to be an exact copy, as the shift alone would take 10 only to
// 199, not 200.
TEST(XpPixelOpsTest, CompositingRoundsDownWithTheFlooringShift)
{
    const struct
    {
        const char* name;
        // The constant counts only in rows with blend set. 254 scales alpha 255 to 255 * 254 >> 8
        // = 253, and 255 * 253 >> 8 is 252. 255 has to leave alpha alone: scaling 128 by it would
        // give 127 and a result of 126.
        uint8_t target, source, alpha, constant;
        bool blend;
        uint8_t expected;
    } cases[] = {
        {"alpha 0 keeps", 10, 200, 0, 0, false, 10},
        {"alpha 255 copies", 10, 200, 255, 0, false, 200},
        {"half up", 0, 255, 128, 0, false, 127},
        {"half down", 255, 0, 128, 0, false, 127},
        {"constant 254", 0, 255, 255, 254, true, 252},
        {"constant 255 is a copy", 0, 255, 128, 255, true, 127},
        {"constant 0 does nothing", 9, 255, 255, 0, true, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        XpPixmap24 target;
        XpPixmap32 source;
        ASSERT_EQ(target.Create(1, 1), XP_S_OK);
        ASSERT_EQ(source.Create(1, 1), XP_S_OK);
        Set(target, 0, 0, c.target, c.target, c.target);
        Set(source, 0, 0, c.source, c.source, c.source, c.alpha);
        if (c.blend)
            XpPixmapBlendRect(target, 0, 0, 1, 1, source, 0, 0, c.constant);
        else
            XpPixmapCopyRect(target, 0, 0, 1, 1, source, 0, 0);
        EXPECT_EQ(At(target, 0, 0)[0], c.expected);
        EXPECT_EQ(At(target, 0, 0)[2], c.expected);
    }
}

TEST(XpPixelOpsTest, DrawAtClipsAgainstBothPixmaps)
{
    XpPixmap24NoHandle source, target;
    ASSERT_EQ(source.Create(6, 1), XP_S_OK);
    ASSERT_EQ(target.Create(6, 1), XP_S_OK);
    for (int x = 0; x < 6; ++x)
        Set(source, x, 0, uint8_t(10 + x), 0, 0);
    // Height comes before width here. With the left edge at -3, source columns 3 to 5 (values 13
    // to 15) land on target columns 0 to 2; column 3 is not reached and keeps the 0 it had from
    // Create.
    XpPixmapDrawAt(1, 6, 255, source, target, -3, 0);
    EXPECT_EQ(At(target, 0, 0)[0], 13);
    EXPECT_EQ(At(target, 2, 0)[0], 15);
    EXPECT_EQ(At(target, 3, 0)[0], 0);

    XpPixmap24NoHandle untouched;
    ASSERT_EQ(untouched.Create(2, 2), XP_S_OK);
    XpPixmapDrawAt(2, 2, 255, source, untouched, 5, 5);
    XpPixmapCopyUnscaled(untouched, 0, 0, 4, 1, source, 5, 0); // only column 5 exists
    EXPECT_EQ(At(untouched, 0, 0)[0], 15);
    EXPECT_EQ(At(untouched, 1, 0)[0], 0);
}

TEST(XpPixelOpsTest, NearestAndBilinearSampleWhereTheFixedPointSays)
{
    XpPixmap24NoHandle source, target;
    ASSERT_EQ(source.Create(2, 1), XP_S_OK);
    ASSERT_EQ(target.Create(5, 1), XP_S_OK);
    Set(source, 0, 0, 10, 10, 10);
    Set(source, 1, 0, 200, 200, 200);
    // Column x reads source column x * 2 / 5 rounded down: 0, 0, 0, 1, 1.
    XpPixmapStretchNearest(target, 0, 0, 5, 1, source, 0, 0, 2, 1);
    const uint8_t nearest[] = {10, 10, 10, 200, 200};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(At(target, x, 0)[0], nearest[x]) << x;

    // Bilinear: step 2*2048/5 = 819; column j samples (j*819+5) with the right edge clamped
    // to width-2 and fraction 2047; a one-row source reads its only row.
    XpPixmapStretchBilinear(target, 0, 0, 5, 1, source, 0, 0, 2, 1);
    for (int j = 0; j < 5; ++j)
    {
        int p = j * 819 + 5, x0 = p >> 11, fx = p & 2047;
        if (x0 > 0)
        {
            x0 = 0;
            fx = 2047;
        }
        // With one row the vertical weights add up to 2048, and the shift by 22 removes both
        // 11-bit weights. Column 1 has fx 824: (10 * 1224 + 200 * 824) / 2048 rounds down to 86.
        // The clamped columns 3 and 4 give 199, not 200, because fx stops at 2047.
        const int expected = (10 * (2048 - fx) * 2048 + 200 * fx * 2048) >> 22;
        EXPECT_EQ(At(target, j, 0)[0], expected) << j;
    }
}

TEST(XpPixelOpsTest, RotationsMoveTheTopLeftPixelWhereExpected)
{
    XpPixmap24NoHandle source;
    ASSERT_EQ(source.Create(3, 2), XP_S_OK);
    Set(source, 0, 0, 1, 2, 3);
    const struct
    {
        const char* name;
        XpPixmap24NoHandle* (*rotate)(const XpPixmap24NoHandle&);
        // Size of the turned pixmap, then where the source's top-left pixel must end up in it.
        // Quarter turns swap 3 by 2 into 2 by 3.
        int width, height, x, y;
    } cases[] = {
        {"clockwise", XpPixmapRotateClockwise, 2, 3, 1, 0},
        {"counter-clockwise", XpPixmapRotateCounterClockwise, 2, 3, 0, 2},
        {"half turn", XpPixmapRotate180, 3, 2, 2, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rotation hands back a new pixmap that the caller has to delete.
        std::unique_ptr<XpPixmap24NoHandle> turned(c.rotate(source));
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(turned->GetWidth(), c.width);
        EXPECT_EQ(turned->GetHeight(), c.height);
        EXPECT_EQ(At(*turned, c.x, c.y)[2], 3);
    }
}

TEST(XpPixelOpsTest, GeometryHelpers)
{
    // Starts non-empty to show that a miss resets it. The two rectangles share only the edge x =
    // 10, and right and bottom edges lie outside a rectangle.
    XpRect out{1, 1, 1, 1};
    EXPECT_FALSE(XpRectIntersect({0, 0, 10, 10}, {10, 0, 20, 10}, &out));
    EXPECT_EQ(out, XpRect{});
    EXPECT_TRUE(XpRectIntersect({0, 0, 10, 10}, {5, -5, 20, 8}, &out));
    EXPECT_EQ(out, (XpRect{5, 0, 10, 8}));

    const struct
    {
        // Image size, box size, expected size. The 100 by 100 image grows to 120, so small images
        // are enlarged to the box; an image with a zero side gives 0 by 0.
        int iw, ih, bw, bh, w, h;
    } fits[] = {{4000, 3000, 160, 160, 160, 120},
                {3000, 4000, 160, 160, 120, 160},
                {100, 100, 160, 120, 120, 120},
                {100, 0, 160, 120, 0, 0},
                {0, 0, 0, 0, 0, 0}};
    for (const auto& f : fits)
    {
        int w = -1, h = -1;
        XpFitSizeKeepAspect(f.iw, f.ih, f.bw, f.bh, &w, &h);
        EXPECT_EQ(w, f.w);
        EXPECT_EQ(h, f.h);
    }
}

} // namespace
