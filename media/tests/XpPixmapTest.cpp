// Pixmap layout: DIB-compatible rows and header, placeholders, reuse, refusal of sizes
// that cannot be held.
#include <gtest/gtest.h>

#include <memory>

#include "media/XpPixmap.h"

namespace
{

// Creates pixmaps of several sizes and checks what their planes, headers and buffers report.
// Create sets up the buffer, the main plane and the bitmap header together, so the tests compare
// the three views with each other. They also follow one object through a second Create, Clone and
// Release, and check that a refused Create leaves an empty pixmap.
TEST(XpPixmapTest, RowsAndHeaderFollowTheBitmapLayout)
{
    // Rows of 24 bits take 3 * width bytes rounded up to a multiple of 4: width 5 needs 15 and
    // gets 16, width 4 needs 12 and gets no padding.
    const struct
    {
        int width;
        int rowBytes24;
    } cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
    for (const auto& c : cases)
    {
        XpPixmap24NoHandle p24;
        XpPixmap32 p32;
        ASSERT_EQ(p24.Create(c.width, 7), XP_S_OK);
        ASSERT_EQ(p32.Create(c.width, 7), XP_S_OK);
        EXPECT_EQ(p24.GetMainPlane()->GetRowBytes(), c.rowBytes24);
        EXPECT_EQ(p24.GetDataSize(), c.rowBytes24 * 7);
        // Four bytes per pixel are already a multiple of 4, so these rows have no padding.
        EXPECT_EQ(p32.GetMainPlane()->GetRowBytes(), 4 * c.width);
        EXPECT_EQ(p32.GetDataSize(), 4 * c.width * 7);
        const XpBitmapInfoHeader* header = p24.GetBitmapInfo();
        EXPECT_EQ(header->biWidth, c.width);
        // A negative height marks a bitmap stored from the top row down.
        EXPECT_EQ(header->biHeight, -7);
        EXPECT_EQ(header->biSizeImage, uint32_t(c.rowBytes24 * 7));
        EXPECT_EQ(header->biBitCount, 24);
        EXPECT_EQ(p32.GetBitmapInfo()->biBitCount, 32);
    }
}

TEST(XpPixmapTest, PlanesAndHandles)
{
    XpPixmap24 pixmap;
    EXPECT_EQ(pixmap.GetBitmapHandle(), nullptr);
    EXPECT_NE(pixmap.GetBitmapInfo(), nullptr);
    ASSERT_EQ(pixmap.Create(5, 7), XP_S_OK);
    EXPECT_EQ(pixmap.GetPlaneCount(), 1);
    EXPECT_EQ(pixmap.GetPlaneBitsPerPixel(0), 24);
    // The mask has one bit per channel: three channels give 7, and the four of the 32-bit pixmap
    // below give 15.
    EXPECT_EQ(pixmap.GetPlaneChannelMask(0), 7);
    for (int i = 1; i < 4; ++i)
    {
        // Planes 1 to 3 must exist as objects of size zero, although the plane count is 1, because
        // they are used here without a null check.
        EXPECT_EQ(pixmap.GetPlane(i)->GetWidth(), 0);
        EXPECT_EQ(pixmap.GetPlane(i)->GetHeight(), 0);
        EXPECT_EQ(pixmap.GetPlane(i)->GetRowBytes(), 0);
        EXPECT_EQ(pixmap.GetPlaneBitsPerPixel(i), 8);
        EXPECT_EQ(pixmap.GetPlaneChannelMask(i), 0);
    }
    XpPixmap32 alpha;
    ASSERT_EQ(alpha.Create(2, 2), XP_S_OK);
    EXPECT_EQ(alpha.GetPlaneChannels(0), 4);
    EXPECT_EQ(alpha.GetPlaneChannelMask(0), 15);
}

TEST(XpPixmapTest, CreateAgainReplacesAndCloneCopies)
{
    XpPixmap24NoHandle pixmap;
    ASSERT_EQ(pixmap.Create(3, 2), XP_S_OK);
    pixmap.GetBits()[4] = 99;
    std::unique_ptr<XpPixmap24NoHandle> copy(pixmap.Clone());
    EXPECT_EQ(copy->GetWidth(), 3);
    EXPECT_EQ(copy->GetBits()[4], 99);
    EXPECT_NE(copy->GetBits(), pixmap.GetBits());
    // Create is called on a filled pixmap without Release before it; the size and the main plane
    // must both follow.
    ASSERT_EQ(pixmap.Create(10, 20), XP_S_OK);
    EXPECT_EQ(pixmap.GetWidth(), 10);
    EXPECT_EQ(pixmap.GetMainPlane()->GetHeight(), 20);
    pixmap.Release();
    EXPECT_TRUE(pixmap.IsEmpty());
    EXPECT_EQ(pixmap.GetPlane(0), nullptr);
    // Cloning an empty pixmap gives an empty object, not null.
    std::unique_ptr<XpPixmap24NoHandle> empty(pixmap.Clone());
    EXPECT_EQ(empty->GetWidth(), 0);
    EXPECT_TRUE(empty->IsEmpty());
}

TEST(XpPixmapTest, SizesBeyondWhatTheBlockCanHoldAreRefused)
{
    // 70000 x 70000 needs 14,700,000,000 bytes, which cut to 32 bits would be a plausible
    // 1,815,098,112. For 46341 x 46341 the pixel count alone, 2,147,488,281, just passes the
    // largest signed 32-bit number. Zero and negative sides get the same error code.
    const struct
    {
        int width, height;
    } cases[] = {{70000, 70000}, {65500, 65500}, {46341, 46341}, {0, 10}, {10, -1}};
    for (const auto& c : cases)
    {
        XpPixmap24NoHandle pixmap;
        EXPECT_EQ(pixmap.Create(c.width, c.height), XP_E_OUT_OF_MEMORY);
        EXPECT_TRUE(pixmap.IsEmpty());
        EXPECT_EQ(pixmap.GetWidth(), 0);
    }
}

} // namespace
