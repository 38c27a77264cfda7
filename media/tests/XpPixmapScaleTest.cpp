// The resize kernels and the crop, checked against their arithmetic.
#include <gtest/gtest.h>

#include <memory>

#include "media/XpPixelOps.h"
#include "media/XpPixmapScale.h"

namespace
{

// Resizes and crops small 24-bit pixmaps and compares the resulting bytes with values worked out
// by hand. At steps three bytes per pixel and checks no bounds, so x and y must lie inside the
// pixmap's current size, and its pointer is fetched anew after each resize or crop. Filled
// supplies pixmaps of one grey value. The pairs of old and new sizes decide which kernel runs, and
// the last two tests fix what a refused request leaves behind.
uint8_t* At(XpPixmapBase& p, int x, int y)
{
    return p.GetRowAt(y) + x * 3;
}

std::unique_ptr<XpPixmap24NoHandle> Filled(int w, int h, uint8_t v)
{
    auto p = std::make_unique<XpPixmap24NoHandle>();
    p->Create(w, h);
    XpPixmapFill(*p, v, v, v);
    return p;
}

TEST(XpPixmapScaleTest, UniformAreasThroughEveryKernel)
{
    const struct
    {
        int w, h, nw, nh;
        uint8_t expected;
    } cases[] = {
        {640, 480, 320, 240, 255}, // one-pass halving
        {300, 300, 100, 100, 255}, // one-pass thirds
        {640, 480, 320, 200, 254}, // halve the width, area-average the height
        {300, 1, 100, 1, 254},     // the truncated reciprocal loses one
        {5, 4, 17, 9, 255},        // cubic keeps white through the clamp
        {1, 1, 7, 5, 255},         // spreading a single column and row
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "->" << c.nw << "x" << c.nh);
        // The reference outlives release() because owner takes the pixmap over on the next line
        // and frees it at the end of the round, also when an ASSERT leaves the test early.
        XpPixmap24NoHandle& p = *Filled(c.w, c.h, 255).release();
        std::unique_ptr<XpPixmap24NoHandle> owner(&p);
        ASSERT_EQ(XpPixmapResize(p, c.nw, c.nh), XP_S_OK);
        ASSERT_EQ(p.GetWidth(), c.nw);
        ASSERT_EQ(p.GetHeight(), c.nh);
        for (int y = 0; y < c.nh; ++y)
            for (int x = 0; x < c.nw; ++x)
                ASSERT_EQ(At(p, x, y)[1], c.expected) << x << "," << y;
    }
}

TEST(XpPixmapScaleTest, AreaAveragingOfFivePixelsIntoTwo)
{
    XpPixmap24NoHandle p;
    ASSERT_EQ(p.Create(5, 1), XP_S_OK);
    const int values[] = {10, 20, 30, 40, 50};
    for (int x = 0; x < 5; ++x)
        At(p, x, 0)[0] = uint8_t(values[x]);
    ASSERT_EQ(XpPixmapResize(p, 2, 1), XP_S_OK);
    // This is 2^32 / 5 rounded down. Each target pixel covers 2.5 source pixels, counted in halves
    // as weights 2, 2, 1 and 1, 2, 2. The first sum is 90, and because 5 * r is one short of 2^32
    // the shift gives 17, not 18; the second is 210 and gives 41.
    const uint64_t r = 858993459;
    EXPECT_EQ(At(p, 0, 0)[0], ((2 * 10 + 2 * 20 + 30) * r) >> 32);
    EXPECT_EQ(At(p, 1, 0)[0], ((30 + 2 * 40 + 2 * 50) * r) >> 32);
}

TEST(XpPixmapScaleTest, CubicWeightsAndEnds)
{
    int32_t w[4];
    // Halfway between two pixels the weights are -1, 9, 9 and -1 sixteenths of 65536. The outer
    // ones come out as -4095 instead of -4096, so the four add up to 65538.
    XpScaleCubicWeights(0.5, w);
    EXPECT_EQ(w[0], -4095);
    EXPECT_EQ(w[1], 36864);
    EXPECT_EQ(w[2], 36864);
    EXPECT_EQ(w[3], -4095);

    // Two pixels enlarged interpolate linearly and end exactly on the second.
    XpPixmap24NoHandle p;
    ASSERT_EQ(p.Create(2, 1), XP_S_OK);
    At(p, 0, 0)[0] = 0;
    At(p, 1, 0)[0] = 100;
    // The ends map onto the ends, so each target pixel advances (2 - 1) / (5 - 1) = 0.25 source
    // pixels, or 25 in value.
    ASSERT_EQ(XpPixmapResize(p, 5, 1), XP_S_OK);
    const uint8_t expected[] = {0, 25, 50, 75, 100};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(At(p, x, 0)[0], expected[x]);
}

TEST(XpPixmapScaleTest, SameSizeAndBadRequestsLeaveThePixmapAlone)
{
    std::unique_ptr<XpPixmap24NoHandle> owner = Filled(4, 4, 7);
    XpPixmap24NoHandle& p = *owner;
    // An unchanged address shows that neither the same-size request nor the refused one replaced
    // the buffer.
    uint8_t* bits = p.GetBits();
    EXPECT_EQ(XpPixmapResize(p, 4, 4), XP_S_OK);
    EXPECT_EQ(p.GetBits(), bits);
    EXPECT_EQ(XpPixmapResize(p, 0, 4), XP_E_GENERIC);
    EXPECT_EQ(p.GetBits(), bits);
    XpPixmap24NoHandle empty;
    EXPECT_EQ(XpPixmapResize(empty, 2, 2), XP_E_GENERIC);
}

TEST(XpPixmapScaleTest, CropTakesTheRectangleAndRefusesOutside)
{
    XpPixmap24NoHandle p;
    ASSERT_EQ(p.Create(4, 3), XP_S_OK);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            At(p, x, y)[0] = uint8_t(10 * y + x);
    EXPECT_EQ(XpPixmapCrop(p, {-1, 0, 2, 2}), XP_E_GENERIC);
    EXPECT_EQ(p.GetWidth(), 4);
    // Right and bottom are exclusive: 4 - 1 = 3 columns and 3 - 1 = 2 rows remain. The new corner
    // is the old pixel (1, 1) with value 11, and the last pixel is the old (3, 2) with value 23.
    EXPECT_EQ(XpPixmapCrop(p, {1, 1, 4, 3}), XP_S_OK);
    EXPECT_EQ(p.GetWidth(), 3);
    EXPECT_EQ(p.GetHeight(), 2);
    EXPECT_EQ(At(p, 0, 0)[0], 11);
    EXPECT_EQ(At(p, 2, 1)[0], 23);
}

} // namespace
