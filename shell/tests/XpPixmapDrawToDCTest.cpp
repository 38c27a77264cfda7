// Drawing pixmaps into a device context: what lands in a memory bitmap, pixel for pixel,
// when a picture is shrunk, enlarged by repetition, copied 1:1 from a part of it, and cut
// by the device context's clipping box.

#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include "shell/ProgramBitmaps.h"
#include "shell/XpPixmapDrawToDC.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_XpPixmapDrawToDCTest", WxTestEnvironment::WxChecks::FailTheTest));

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

const Rgb kGround{90, 90, 90};
const Rgb kColours[4] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}, {250, 250, 0}};

// A picture of 2 x 2 blocks of block x block pixels, one colour each (row-major).
std::unique_ptr<XpPixmap24> Blocks(int block)
{
    auto pixmap = std::make_unique<XpPixmap24>();
    EXPECT_EQ(pixmap->Create(2 * block, 2 * block), XP_S_OK);
    for (int y = 0; y < 2 * block; ++y)
        for (int x = 0; x < 2 * block; ++x)
        {
            const Rgb& c = kColours[(y / block) * 2 + x / block];
            uint8_t* p = pixmap->GetRowAt(y) + x * 3;
            p[0] = uint8_t(c.b);
            p[1] = uint8_t(c.g);
            p[2] = uint8_t(c.r);
        }
    return pixmap;
}

// A 20 x 20 canvas of the ground colour, drawn on by the function, read back.
template <typename Draw> wxImage Canvas(Draw draw)
{
    wxBitmap bitmap(20, 20, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(kGround.r, kGround.g, kGround.b)));
        dc.Clear();
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

Rgb At(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// Every pixel of the canvas: the block colour inside the drawn rectangle (each block of
// the picture covering cell x cell pixels from (left, top)), the ground elsewhere.
void ExpectBlocks(const wxImage& image, int left, int top, int cell, const wxRect& visible)
{
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            Rgb expected = kGround;
            if (visible.Contains(x, y) && x >= left && y >= top && x < left + 2 * cell &&
                y < top + 2 * cell)
                expected = kColours[((y - top) / cell) * 2 + (x - left) / cell];
            ASSERT_EQ(expected, At(image, x, y)) << "at " << x << "," << y;
        }
}

class XpPixmapDrawToDCTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
    }
};

TEST_F(XpPixmapDrawToDCTest, ShrinksAndEnlargesIntoTheDestinationOnly)
{
    struct Case
    {
        const char* what;
        int block, cell, x, y, shrink, enlarge;
    };
    // Blocks of 8 shrunk to cells of 2 (bilinear: every sample falls inside one block);
    // blocks of 1 grown to cells of 4 (pixel repetition; powers of two keep the fixed-point
    // steps exact).
    const Case cases[] = {
        {"bilinear shrink by 4", 8, 2, 3, 5, 1, 0},
        {"repetition x4", 1, 4, 7, 2, 1, 0},
        {"nearest shrink by 2", 4, 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto picture = Blocks(c.block);
        const int size = 2 * c.cell;
        const wxImage image = Canvas(
            [&](wxDC& dc)
            {
                XpPixmapDrawToDC(*picture, size, dc, c.x, c.y, size, 0, 0, 2 * c.block, 2 * c.block,
                                 c.shrink, c.enlarge);
            });
        ExpectBlocks(image, c.x, c.y, c.cell, wxRect(0, 0, 20, 20));
    }
}

TEST_F(XpPixmapDrawToDCTest, DrawsOnlyWhatTheClippingBoxShows)
{
    const auto picture = Blocks(1);
    const wxRect clip(4, 5, 5, 3);
    const wxImage image = Canvas(
        [&](wxDC& dc)
        {
            dc.SetClippingRegion(clip);
            XpPixmapDrawToDC(*picture, 8, dc, 2, 3, 8, 0, 0, 2, 2, 1, 0);
        });
    ExpectBlocks(image, 2, 3, 4, clip);
}

TEST_F(XpPixmapDrawToDCTest, CopiesAPartOfThePicture1To1)
{
    // The lower right 2 x 2 of a picture of 2 x 2 blocks of 2: one pixel of each colour.
    const auto picture = Blocks(2);
    const wxImage image =
        Canvas([&](wxDC& dc) { XpPixmapDrawToDC(*picture, 2, dc, 10, 11, 2, 1, 1, 2, 2, 1, 0); });
    ExpectBlocks(image, 10, 11, 1, wxRect(0, 0, 20, 20));

    // A source rectangle reaching out of the picture draws nothing.
    const wxImage untouched =
        Canvas([&](wxDC& dc) { XpPixmapDrawToDC(*picture, 3, dc, 0, 0, 3, 2, 2, 3, 3, 1, 0); });
    ExpectBlocks(untouched, 0, 0, 1, wxRect());
}

TEST_F(XpPixmapDrawToDCTest, TheDefaultPictureIsAProgramBitmap)
{
    const std::unique_ptr<XpPixmapBase> picture =
        XpPixmapFromResource(ProgramBitmaps::kDefaultPicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 22);
    EXPECT_EQ(picture->GetHeight(), 18);
    EXPECT_EQ(picture->GetPixelBytes(), 3);
    EXPECT_EQ(XpPixmapFromResource(4242), nullptr);
}

} // namespace
