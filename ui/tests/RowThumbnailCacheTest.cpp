// The list's row pictures: scaled once as the row draws them, bounded, the least recently
// drawn dropped first.

#include "ui/RowThumbnailCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

constexpr int kShrinkBilinear = 1;
constexpr int kEnlargeRepeat = 0;

// A picture of one colour (blue, green, red bytes), with the top-left pixel white.
std::unique_ptr<XpPixmap24NoHandle> Picture(int width, int height, uint8_t b, uint8_t g, uint8_t r)
{
    auto picture = std::make_unique<XpPixmap24NoHandle>();
    EXPECT_EQ(picture->Create(width, height), XP_S_OK);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = picture->GetRowAt(y);
        for (int x = 0; x < width; ++x)
        {
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    std::memset(picture->GetRowAt(0), 0xFF, 3);
    return picture;
}

const uint8_t* PixelAt(const XpPixmap24NoHandle& picture, int x, int y)
{
    return picture.GetRowAt(y) + 3 * x;
}

TEST(RowThumbnailCacheTest, ThumbnailsAreScaledToTheRowOnce)
{
    const struct
    {
        int width, height; // the thumbnail
        int rowWidth, rowHeight;
    } cases[] = {
        {160, 120, 48, 36}, // shrunk
        {48, 36, 48, 36},   // kept as it is
        {24, 18, 48, 36},   // grown
        {160, 90, 48, 27},  // wide
    };
    for (const auto& c : cases)
    {
        RowThumbnailCache cache(4);
        auto thumbnail = Picture(c.width, c.height, 10, 20, 30);
        const XpPixmap24NoHandle* row =
            cache.Put(7, *thumbnail, c.rowWidth, c.rowHeight, kShrinkBilinear, kEnlargeRepeat);
        ASSERT_NE(row, nullptr) << c.width;
        EXPECT_EQ(row->GetWidth(), c.rowWidth);
        EXPECT_EQ(row->GetHeight(), c.rowHeight);
        // The colour survives the resampling; the row picture is the cache's own.
        const uint8_t* middle = PixelAt(*row, c.rowWidth / 2, c.rowHeight / 2);
        EXPECT_EQ(middle[0], 10);
        EXPECT_EQ(middle[1], 20);
        EXPECT_EQ(middle[2], 30);
        thumbnail.reset();
        EXPECT_EQ(cache.Find(7), row);
        EXPECT_EQ(cache.GetPixelBytes(), static_cast<size_t>(row->GetDataSize()));
    }
}

TEST(RowThumbnailCacheTest, TheLeastRecentlyDrawnGoFirst)
{
    RowThumbnailCache cache(3);
    auto thumbnail = Picture(96, 72, 1, 2, 3);
    for (int id : {1, 2, 3})
        ASSERT_NE(cache.Put(id, *thumbnail, 48, 36, kShrinkBilinear, kEnlargeRepeat), nullptr);
    ASSERT_NE(cache.Find(1), nullptr); // 1 drawn again: 2 is now the oldest
    ASSERT_NE(cache.Put(4, *thumbnail, 48, 36, kShrinkBilinear, kEnlargeRepeat), nullptr);
    EXPECT_EQ(cache.Find(2), nullptr);
    EXPECT_NE(cache.Find(1), nullptr);
    EXPECT_NE(cache.Find(3), nullptr);
    EXPECT_NE(cache.Find(4), nullptr);
    EXPECT_EQ(cache.GetCount(), 3u);

    // A picture made again replaces the old one instead of taking a second place.
    auto other = Picture(96, 72, 9, 9, 9);
    const XpPixmap24NoHandle* again = cache.Put(3, *other, 48, 36, kShrinkBilinear, kEnlargeRepeat);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PixelAt(*again, 20, 20)[0], 9);
    EXPECT_EQ(cache.GetCount(), 3u);
    EXPECT_EQ(cache.GetPixelBytes(), 3u * static_cast<size_t>(again->GetDataSize()));

    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetPixelBytes(), 0u);
    EXPECT_EQ(cache.Find(1), nullptr);
}

TEST(RowThumbnailCacheTest, NothingIsKeptForAnEmptyThumbnailOrRow)
{
    RowThumbnailCache cache(2);
    XpPixmap24NoHandle empty;
    EXPECT_EQ(cache.Put(1, empty, 48, 36, kShrinkBilinear, kEnlargeRepeat), nullptr);
    auto thumbnail = Picture(10, 10, 0, 0, 0);
    EXPECT_EQ(cache.Put(2, *thumbnail, 0, 36, kShrinkBilinear, kEnlargeRepeat), nullptr);
    EXPECT_EQ(cache.GetCount(), 0u);
}

} // namespace
