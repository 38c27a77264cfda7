// The picture buttons' looks: which image shows when, how the state images are cut and
// composited, and where the themed button puts its picture and caption.

#include <gtest/gtest.h>

#include <memory>

#include "media/XpPixelOps.h"
#include "shell/KfPixmapButton.h"
#include "shell/KfThemePixmapButton.h"
#include "shell/ProgramBitmaps.h"

namespace
{

// Takes the colour in memory order: blue, green, red. Alpha is dropped for 3-byte pixels, so the
// helper serves both pixmap kinds. The coordinates are not checked and must lie inside the pixmap.
void SetPixel(XpPixmapBase& pixmap, int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    uint8_t* pixel = pixmap.GetRowAt(y) + x * pixmap.GetPixelBytes();
    pixel[0] = b;
    pixel[1] = g;
    pixel[2] = r;
    if (pixmap.GetPixelBytes() == 4)
        pixel[3] = a;
}

// Blue, green, red of one pixel.
std::array<int, 3> PixelAt(const XpPixmapBase& pixmap, int x, int y)
{
    // The step between pixels comes from the pixmap, so 3-byte and 4-byte images can be read
    // alike; alpha is left out of the result.
    const uint8_t* pixel = pixmap.GetRowAt(y) + x * pixmap.GetPixelBytes();
    return {pixel[0], pixel[1], pixel[2]};
}

TEST(KfPixmapButton, ChoosesTheLookDisabledFirstThenPushedThenHot)
{
    struct Case
    {
        bool enabled, latched, pushed, hover;
        int look;
    };
    // Each row sets lower-ranking flags as well where it can: disabled wins over the other three,
    // and pushed wins over hover. Latched alone is enough for the pushed look.
    const Case cases[] = {
        {false, true, true, true, KfPixmapButton::kDisabled},
        {true, true, false, false, KfPixmapButton::kPushed},
        {true, false, true, true, KfPixmapButton::kPushed},
        {true, false, false, true, KfPixmapButton::kHot},
        {true, false, false, false, KfPixmapButton::kNormal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KfPixmapButton::ChooseLook(c.enabled, c.latched, c.pushed, c.hover), c.look)
            << c.enabled << c.latched << c.pushed << c.hover;
}

// A strip of 98 rows gives four bands of 24 rows; the two rows left over never show.
TEST(KfPixmapButton, CutsAStripIntoFourEqualBandsFromTheTop)
{
    XpPixmap32 strip;
    ASSERT_EQ(strip.Create(24, 98), XP_S_OK);
    for (int y = 0; y < 98; ++y)
        for (int x = 0; x < 24; ++x)
            SetPixel(strip, x, y, uint8_t(y), 0, 0, 255);
    XpPixmap24 images[4];
    KfPixmapButton::CutStrip(strip, 0x000000, images);
    for (int look = 0; look < 4; ++look)
    {
        ASSERT_EQ(images[look].GetWidth(), 24) << look;
        ASSERT_EQ(images[look].GetHeight(), 24) << look;
        EXPECT_EQ(PixelAt(images[look], 3, 0)[0], look * 24) << look;
        EXPECT_EQ(PixelAt(images[look], 3, 23)[0], look * 24 + 23) << look;
    }
}

TEST(KfPixmapButton, CompositesTranslucentPixelsOntoTheBackgroundColour)
{
    XpPixmap32 picture;
    ASSERT_EQ(picture.Create(2, 1), XP_S_OK);
    // The expected red over black is 127, one below the alpha of 128, so this also fixes how the
    // blend rounds.
    SetPixel(picture, 0, 0, 0, 0, 255, 128);   // half-transparent red
    SetPixel(picture, 1, 0, 255, 255, 255, 0); // fully transparent
    XpPixmap24 onBlack;
    ASSERT_TRUE(KfPixmapButton::MakeStateImage(picture, 0, 1, 0x000000, onBlack));
    EXPECT_EQ(PixelAt(onBlack, 0, 0), (std::array<int, 3>{0, 0, 127}));
    // The pixel is white with alpha 0. Black here shows that the colour is scaled by alpha before
    // it is added; otherwise the white would show through.
    EXPECT_EQ(PixelAt(onBlack, 1, 0), (std::array<int, 3>{0, 0, 0}));

    XpPixmap24 onGreen;
    ASSERT_TRUE(KfPixmapButton::MakeStateImage(picture, 0, 1, 0x00FF00, onGreen));
    EXPECT_EQ(PixelAt(onGreen, 1, 0), (std::array<int, 3>{0, 255, 0}));
}

TEST(KfPixmapButton, CopiesOpaquePicturesUnchangedAndRefusesBandsOutsideThem)
{
    XpPixmap24 picture;
    ASSERT_EQ(picture.Create(3, 4), XP_S_OK);
    XpPixmapFill(picture, 10, 20, 30, 255);
    XpPixmap24 image;
    // The numbers are the first row and the row count: rows 2 and 3 of a picture four rows high.
    // The fill was given as red 10, green 20, blue 30, and reads back blue first.
    ASSERT_TRUE(KfPixmapButton::MakeStateImage(picture, 2, 2, 0xFFFFFF, image));
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(PixelAt(image, 2, 1), (std::array<int, 3>{30, 20, 10}));

    // Rows 3 and 4 are asked for, but the last row is 3. A refusal also empties the output, which
    // still held the image made above.
    EXPECT_FALSE(KfPixmapButton::MakeStateImage(picture, 3, 2, 0, image));
    EXPECT_TRUE(image.IsEmpty());
    // A band of no rows is refused too, as is a picture without pixels.
    EXPECT_FALSE(KfPixmapButton::MakeStateImage(picture, 0, 0, 0, image));
    XpPixmap24 empty;
    EXPECT_FALSE(KfPixmapButton::MakeStateImage(empty, 0, 1, 0, image));
}

TEST(ProgramBitmaps, HasTheButtonPicturesWithTransparentCorners)
{
    struct Case
    {
        int id;
        int size;
    };
    for (const Case c : {Case{134, 24}, Case{135, 24}, Case{136, 24}, Case{137, 24}, Case{147, 20},
                         Case{148, 20}, Case{149, 20}})
    {
        const std::unique_ptr<XpPixmapBase> picture = ProgramBitmaps::Load(c.id);
        // Stops the test before the null pointer would be used below.
        ASSERT_NE(picture, nullptr) << c.id;
        EXPECT_EQ(picture->GetWidth(), c.size) << c.id;
        EXPECT_EQ(picture->GetHeight(), c.size) << c.id;
        EXPECT_EQ(picture->GetPixelBytes(), 4) << c.id;
        // The fourth byte of the first pixel is its alpha. Zero here is what lets the button's
        // background colour show in the corner.
        EXPECT_EQ(picture->GetRowAt(0)[3], 0) << c.id;
    }
    EXPECT_EQ(ProgramBitmaps::Load(1), nullptr);
}

TEST(KfThemePixmapButton, ThemeStateFollowsDisabledSelectedHoverFocus)
{
    struct Case
    {
        bool disabled, selected, focus, hover, animation, phase;
        int state;
    };
    // Disabled gives 4, then selected 3, then hover 2, whatever the later flags say. Focus gives
    // 5, or 6 when animation and phase are both on. With none of these the state is 1, even with
    // animation and phase set.
    const Case cases[] = {
        {true, true, true, true, false, false, 4},  {false, true, true, true, false, false, 3},
        {false, false, true, true, true, true, 2},  {false, false, true, false, false, true, 5},
        {false, false, true, false, true, true, 6}, {false, false, false, false, true, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KfThemePixmapButton::ThemeState(c.disabled, c.selected, c.focus, c.hover,
                                                  c.animation, c.phase),
                  c.state);
}

// A 100 x 40 button with the default margins: content 80 x 20 at (10, 10); a 20 x 20
// picture in each placement, and the caption box beside it after a gap of 10.
TEST(KfThemePixmapButton, PlacesThePictureAndNarrowsTheCaptionBox)
{
    // The face passed in is 100 x 60, and margins of 10 on each side leave 80 x 40.
    const wxRect content =
        KfThemePixmapButton::ContentArea(wxRect(0, 0, 100, 60), KfThemePixmapButton::Margins());
    EXPECT_EQ(content, wxRect(10, 10, 80, 40));
    struct Case
    {
        int placement;
        wxRect image;
        wxRect caption;
    };
    // On the left, the picture is centred in height at 10 + (40 - 20) / 2 = 20, and the caption
    // starts at 10 + 20 + 10 = 40 with 80 - 30 = 50 left. At the top the same sum leaves a caption
    // 40 - 30 = 10 high.
    const Case cases[] = {
        {KfThemePixmapButton::kLeft, wxRect(10, 20, 20, 20), wxRect(40, 10, 50, 40)},
        {KfThemePixmapButton::kRight, wxRect(70, 20, 20, 20), wxRect(10, 10, 50, 40)},
        {KfThemePixmapButton::kTop, wxRect(40, 10, 20, 20), wxRect(10, 40, 80, 10)},
        {KfThemePixmapButton::kBottom, wxRect(40, 30, 20, 20), wxRect(10, 10, 80, 10)},
        {KfThemePixmapButton::kCentre, wxRect(40, 20, 20, 20), wxRect(10, 10, 80, 40)},
    };
    for (const Case& c : cases)
    {
        const wxRect image =
            KfThemePixmapButton::ImageRect(content, c.placement, wxSize(20, 20), wxPoint(0, 0));
        EXPECT_EQ(image, c.image) << c.placement;
        if (c.placement != KfThemePixmapButton::kCentre)
        {
            EXPECT_EQ(KfThemePixmapButton::CaptionBox(content, image, c.placement, 10), c.caption)
                << c.placement;
        }
    }
    // The last argument moves the picture from (10, 20) by one pixel each way.
    EXPECT_EQ(KfThemePixmapButton::ImageRect(content, 0, wxSize(20, 20), wxPoint(1, 1)),
              wxRect(11, 21, 20, 20));
    // With an empty picture rectangle neither the picture nor the gap takes space, so the caption
    // gets the whole content area.
    EXPECT_EQ(KfThemePixmapButton::CaptionBox(content, wxRect(), 0, 10), content);
}

TEST(KfThemePixmapButton, AlignsTheMeasuredCaptionInItsBox)
{
    const wxRect box(0, 0, 100, 40);
    const wxRect measured(0, 0, 30, 10);
    EXPECT_EQ(KfThemePixmapButton::LabelShift(box, measured, 0, 0), wxPoint(0, 0));
    // Right and bottom use up the free space: 100 - 30 = 70 and 40 - 10 = 30. The centred case
    // below takes half of each, 35 and 15.
    EXPECT_EQ(KfThemePixmapButton::LabelShift(box, measured, 1, 4), wxPoint(70, 30));
    EXPECT_EQ(KfThemePixmapButton::LabelShift(box, measured, 2, 2), wxPoint(35, 15));
    EXPECT_EQ(KfThemePixmapButton::LabelFormat(0), 0x2010u);
    // The button's alignment numbers and the text flags cross over: alignment 1 is right and adds
    // flag 2, alignment 2 is centred and adds flag 1. Passing the number straight through would
    // swap the two.
    EXPECT_EQ(KfThemePixmapButton::LabelFormat(1), 0x2012u);
    EXPECT_EQ(KfThemePixmapButton::LabelFormat(2), 0x2011u);
}

// Disabled buttons show their picture at 128/255 over the face.
TEST(KfThemePixmapButton, DrawsThePictureAtTheConstantAlpha)
{
    XpPixmap32 picture;
    ASSERT_EQ(picture.Create(1, 1), XP_S_OK);
    SetPixel(picture, 0, 0, 0, 0, 255, 255);
    XpPixmap24 face;
    ASSERT_EQ(face.Create(3, 3), XP_S_OK);
    XpPixmapFill(face, 0, 0, 0, 255);
    // The picture is fully opaque, so the constant alpha alone weakens it, to 127 of 255. Pixels
    // outside the picture's rectangle stay as they were.
    KfThemePixmapButton::ComposeImage(face, picture, wxPoint(1, 1), 128);
    EXPECT_EQ(PixelAt(face, 1, 1)[2], 127);
    EXPECT_EQ(PixelAt(face, 0, 0)[2], 0);
    KfThemePixmapButton::ComposeImage(face, picture, wxPoint(2, 2), 255);
    EXPECT_EQ(PixelAt(face, 2, 2)[2], 255);

    // A picture without an alpha channel is weakened by the constant alpha as well: red 200 over
    // black at 128 comes out as 100.
    XpPixmap24 opaque;
    ASSERT_EQ(opaque.Create(1, 1), XP_S_OK);
    XpPixmapFill(opaque, 200, 0, 0, 255);
    KfThemePixmapButton::ComposeImage(face, opaque, wxPoint(0, 2), 128);
    EXPECT_EQ(PixelAt(face, 0, 2)[2], 100);
}

} // namespace
