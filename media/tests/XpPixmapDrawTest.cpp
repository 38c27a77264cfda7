// The window-independent half of drawing: what is visible, which kernel, which pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "media/XpPixelOps.h"
#include "media/XpPixmapDraw.h"

namespace
{

// Takes a const pixmap yet returns a writable pointer: const covers the pixmap object, not its
// pixels, and Pattern writes through it.
uint8_t* At(const XpPixmapBase& p, int x, int y)
{
    return p.GetRowAt(y) + x * p.GetPixelBytes();
}

// Each channel mixes x and y differently, so a shifted, swapped or wrongly scaled picture shows up
// as different bytes. Values wrap at 256 in larger patterns.
std::unique_ptr<XpPixmap24NoHandle> Pattern(int w, int h)
{
    auto owner = std::make_unique<XpPixmap24NoHandle>();
    XpPixmap24NoHandle& p = *owner;
    p.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            At(p, x, y)[0] = uint8_t(x * 7 + y);
            At(p, x, y)[1] = uint8_t(x + y * 5);
            At(p, x, y)[2] = uint8_t(x ^ y);
        }
    return owner;
}

// Compares width * 3 bytes per row, so row padding does not count. Both pixmaps must therefore be
// 24-bit.
bool SamePixels(const XpPixmapBase& a, const XpPixmapBase& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(At(a, 0, y), At(b, 0, y), size_t(a.GetWidth()) * 3) != 0)
            return false;
    return true;
}

TEST(XpPixmapDrawTest, NothingVisibleMakesNoTemporary)
{
    std::unique_ptr<XpPixmap24NoHandle> owner = Pattern(20, 20);
    XpPixmap24NoHandle& p = *owner;
    XpPixmapDrawPlan plan;
    // The target starts at 200, 200, outside the clip that ends at 100. Going from 20 by 20 to 40
    // by 40 would need a scaled temporary, so the null one shows that visibility is decided before
    // any scaling.
    XpPixmapPrepareDraw(p, {0, 0, 100, 100}, 200, 200, 40, 40, 0, 0, 20, 20, 1, 0, &plan);
    EXPECT_FALSE(plan.draw);
    EXPECT_EQ(plan.temp, nullptr);
}

TEST(XpPixmapDrawTest, OneToOneFollowsTheClip)
{
    std::unique_ptr<XpPixmap24NoHandle> owner = Pattern(20, 20);
    XpPixmap24NoHandle& p = *owner;
    XpPixmapDrawPlan plan;
    // The target spans 10 to 30 both ways and the clip starts at 15, 12. The source start moves by
    // the same 5 and 2, or the visible part would show the wrong pixels. Unscaled pixels need no
    // temporary.
    XpPixmapPrepareDraw(p, {15, 12, 100, 100}, 10, 10, 20, 20, 0, 0, 20, 20, 1, 0, &plan);
    ASSERT_TRUE(plan.draw);
    EXPECT_EQ(plan.temp, nullptr);
    EXPECT_EQ(plan.dest, (XpRect{15, 12, 30, 30}));
    EXPECT_EQ(plan.sourceX, 5);
    EXPECT_EQ(plan.sourceY, 2);
}

TEST(XpPixmapDrawTest, KernelFollowsDirectionAndQuality)
{
    const struct
    {
        const char* name;
        // Shrink and enlarge are the qualities for each direction; here 0 stands for nearest and 1
        // for bilinear. In the mixed row the width grows and the height shrinks, so min(1, 0) = 0
        // picks nearest.
        int w, h, dw, dh, shrink, enlarge;
        bool nearest;
    } cases[] = {
        {"enlarge with (1,0) repeats pixels", 16, 12, 32, 24, 1, 0, true},
        {"shrink with (1,0) is bilinear", 40, 30, 12, 9, 1, 0, false},
        {"mixed directions take the smaller quality", 16, 12, 32, 6, 1, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<XpPixmap24NoHandle> owner = Pattern(c.w, c.h);
        XpPixmap24NoHandle& p = *owner;
        XpPixmapDrawPlan plan;
        // The clip is larger than every target, so the temporary covers the whole target and can
        // be compared with a full stretch.
        XpPixmapPrepareDraw(p, {0, 0, 1000, 1000}, 0, 0, c.dw, c.dh, 0, 0, c.w, c.h, c.shrink,
                            c.enlarge, &plan);
        ASSERT_TRUE(plan.draw);
        ASSERT_NE(plan.temp, nullptr);
        XpPixmap24NoHandle expected;
        ASSERT_EQ(expected.Create(c.dw, c.dh), XP_S_OK);
        if (c.nearest)
            XpPixmapStretchNearest(expected, 0, 0, c.dw, c.dh, p, 0, 0, c.w, c.h);
        else
            XpPixmapStretchBilinear(expected, 0, 0, c.dw, c.dh, p, 0, 0, c.w, c.h);
        EXPECT_TRUE(SamePixels(*plan.temp, expected));
    }
}

TEST(XpPixmapDrawTest, QualityThreeBoxReducesBeforeTheBilinearStep)
{
    // 1000 wide to 100: 1000/16 = 62 < 100, so f = 16 and the box factor is 8.
    std::unique_ptr<XpPixmap24NoHandle> owner = Pattern(1000, 80);
    XpPixmap24NoHandle& p = *owner;
    XpPixmapDrawPlan plan;
    XpPixmapPrepareDraw(p, {0, 0, 1000, 1000}, 0, 0, 100, 8, 0, 0, 1000, 80, 3, 0, &plan);
    ASSERT_NE(plan.temp, nullptr);
    XpPixmap24NoHandle reduced;
    // The box step turns 1000 by 80 into 125 by 10, still larger than the target, so the bilinear
    // step only has to shrink 125 to 100. Straight from 1000 it would step 10 columns at a time
    // and skip most of them.
    XpPixmapReduce8(p, reduced);
    ASSERT_EQ(reduced.GetWidth(), 125);
    XpPixmap24NoHandle expected;
    ASSERT_EQ(expected.Create(100, 8), XP_S_OK);
    XpPixmapStretchBilinear(expected, 0, 0, 100, 8, reduced, 0, 0, 125, 10);
    EXPECT_TRUE(SamePixels(*plan.temp, expected));
}

TEST(XpPixmapDrawTest, ReduceAveragesBlocksAndTheFirstColumnPastThem)
{
    std::unique_ptr<XpPixmap24NoHandle> owner = Pattern(10, 10);
    XpPixmap24NoHandle& p = *owner;
    XpPixmap24NoHandle r;
    // 10 is two blocks of 4 and a rest of 2, so the result is 3 wide and 3 high. The rest is not
    // averaged across: only its first column or row, number 8, is used, and 9 is dropped.
    XpPixmapReduce4(p, r);
    ASSERT_EQ(r.GetWidth(), 3);
    ASSERT_EQ(r.GetHeight(), 3);
    int block = 0, column = 0;
    for (int y = 0; y < 4; ++y)
    {
        column += At(p, 8, y)[0];
        for (int x = 0; x < 4; ++x)
            block += At(p, x, y)[0];
    }
    // With this pattern the blue sums are 192 and 230, giving 192 >> 4 = 12 and 230 >> 2 = 57,
    // rounded down. The corner is the single pixel 8, 8.
    EXPECT_EQ(At(r, 0, 0)[0], block >> 4);
    EXPECT_EQ(At(r, 2, 0)[0], column >> 2);
    EXPECT_EQ(At(r, 2, 2)[0], At(p, 8, 8)[0]);
}

// Builds an uncompressed bitmap in memory, with or without the 14-byte file header before the
// 40-byte info header. Stored row r starts with the byte r * 16, which tells the rows apart.
std::vector<uint8_t> Dib(int bits, int width, int height, bool fileHeader)
{
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and are stored in
    // 12.
    const int rowBytes = ((bits * width + 31) / 32) * 4;
    std::vector<uint8_t> out;
    // Appends the low n bytes of v, lowest first, as bitmap headers are little-endian.
    auto put = [&](uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    if (fileHeader)
    {
        out.push_back('B');
        out.push_back('M');
        put(uint32_t(54 + rowBytes * height), 4);
        put(0, 4);
        put(54, 4);
    }
    put(40, 4);
    put(uint32_t(width), 4);
    put(uint32_t(height), 4);
    put(1, 2);
    put(uint32_t(bits), 2);
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    for (int row = 0; row < height; ++row)
        for (int b = 0; b < rowBytes; ++b)
            out.push_back(uint8_t(row * 16 + b));
    return out;
}

TEST(XpPixmapDrawTest, BitmapsAreReadBottomUpAndOddOnesRefused)
{
    std::vector<uint8_t> file = Dib(24, 3, 2, true);
    std::unique_ptr<XpPixmapBase> p(XpPixmapFromDIB(file.data(), uint32_t(file.size())));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPixelBytes(), 3);
    EXPECT_EQ(At(*p, 0, 0)[0], 16); // the last stored row is the top row
    std::vector<uint8_t> alpha = Dib(32, 2, 2, false);
    std::unique_ptr<XpPixmapBase> p32(XpPixmapFromDIB(alpha.data(), uint32_t(alpha.size())));
    ASSERT_NE(p32, nullptr);
    EXPECT_EQ(p32->GetPixelBytes(), 4);

    std::vector<uint8_t> topDown = Dib(24, 3, 2, false);
    // Without a file header the height is at offset 8. The bytes FE FF FF FF make it -2, the mark
    // of a bitmap stored top row first.
    topDown[8] = 0xFE;
    topDown[9] = topDown[10] = topDown[11] = 0xFF;
    std::vector<uint8_t> eightBit = Dib(8, 4, 2, false);
    // 45 bytes end inside the 54 bytes of headers, so no pixel data is left at all.
    const std::vector<uint8_t> shortFile(file.begin(), file.begin() + 45);
    const std::vector<uint8_t>* refused[] = {&topDown, &eightBit, &shortFile};
    for (const std::vector<uint8_t>* bytes : refused)
        EXPECT_EQ(XpPixmapFromDIB(bytes->data(), uint32_t(bytes->size())), nullptr);
}

} // namespace
