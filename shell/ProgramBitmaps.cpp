/*
 * Draws small pictures from geometry, choosing one by id in Load. Most are figures: a function
 * tells the colour at a point, or none outside the shape, and Render samples it over a square
 * 32-bit pixmap. The default picture skips that path and sets whole pixels of a 24-bit pixmap, so
 * its edges are hard. Nothing is cached: each successful call makes a new pixmap owned by the
 * caller, and a pixmap that cannot be created gives null.
 */
#include "shell/ProgramBitmaps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace
{

// Members stand in the order in which the pixels are written, so initialisers read blue first:
// {0x30, 0x30, 0xD0, 255} is red.
struct Bgra
{
    uint8_t blue, green, red, alpha;
};

// Which colour a point of the figure has: none outside the figure.
using Figure = std::function<std::optional<Bgra>(double x, double y)>;

// Renders the figure with 4 x 4 samples per pixel, so edges are smooth; the colour of a
// pixel is that of its last covered sample, its alpha the share of covered samples.
std::unique_ptr<XpPixmapBase> Render(int size, const Figure& figure)
{
    auto pixmap = std::make_unique<XpPixmap32>();
    if (pixmap->Create(size, size) != XP_S_OK)
        return nullptr;
    for (int y = 0; y < size; ++y)
    {
        uint8_t* row = pixmap->GetRowAt(y);
        for (int x = 0; x < size; ++x)
        {
            // Pixels that no sample hits keep this value and end up fully transparent.
            Bgra colour{0, 0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (const std::optional<Bgra> hit =
                            figure(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4))
                    {
                        // Colours are not mixed: where two colours of a figure meet, the later
                        // sample wins, and smoothing works only against the transparent outside.
                        colour = *hit;
                        ++covered;
                    }
            uint8_t* pixel = row + x * 4;
            pixel[0] = colour.blue;
            pixel[1] = colour.green;
            pixel[2] = colour.red;
            // The colour bytes are not multiplied by alpha. With 8 of 16 samples covered and an
            // opaque colour, alpha becomes 8 * 255 / 16 = 127.
            pixel[3] = uint8_t(covered * colour.alpha / 16);
        }
    }
    return pixmap;
}

bool InDisc(double x, double y, double cx, double cy, double radius)
{
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// A question mark on a 5 x 7 grid.
bool InQuestionMark(double x, double y, double left, double top, double cell)
{
    static const char* const kRows[7] = {".###.", "#...#", "....#", "...#.",
                                         "..#..", ".....", "..#.."};
    // Rounding down matters left of and above the grid: with left 7 and cell 2, x = 6.9 gives
    // column -1, where plain truncation would give 0 and count as inside.
    const int column = int(std::floor((x - left) / cell));
    const int row = int(std::floor((y - top) / cell));
    return column >= 0 && column < 5 && row >= 0 && row < 7 && kRows[row][column] == '#';
}

std::unique_ptr<XpPixmapBase> HelpButton(Bgra disc)
{
    const Bgra white{255, 255, 255, 255};
    // Radius 11 around the centre of the 24-pixel square leaves a transparent margin of one pixel.
    // The mark's cells of 2 pixels span x from 7 to 17 and y from 5.5 to 19.5, about the middle of
    // the disc.
    return Render(24,
                  [disc, white](double x, double y) -> std::optional<Bgra>
                  {
                      if (!InDisc(x, y, 12, 12, 11))
                          return std::nullopt;
                      return InQuestionMark(x, y, 7, 5.5, 2) ? white : disc;
                  });
}

// A solid triangle pointing right (or left) in a 20 x 20 square.
std::unique_ptr<XpPixmapBase> Arrow(bool right)
{
    const Bgra ink{0x40, 0x40, 0x40, 255};
    return Render(20,
                  [right, ink](double x, double y) -> std::optional<Bgra>
                  {
                      // Distance from the upright base towards the tip, 0 to 9. The right arrow
                      // runs from x = 6 to 15, the left one from 14 to 5, its mirror image about x
                      // = 10.
                      const double along = right ? x - 6 : 14 - x;
                      // The half height shrinks evenly from 7 at the base to 0 at the tip;
                      // halfway, at 4.5, it is 3.5.
                      const double half = 7 * (1 - along / 9);
                      if (along < 0 || along > 9 || std::fabs(y - 10) > half)
                          return std::nullopt;
                      return ink;
                  });
}

// A red cross in a 20 x 20 square.
std::unique_ptr<XpPixmapBase> Cross()
{
    const Bgra red{0x30, 0x30, 0xD0, 255};
    return Render(20,
                  [red](double x, double y) -> std::optional<Bgra>
                  {
                      if (x < 3 || x > 17 || y < 3 || y > 17)
                          return std::nullopt;
                      // Two diagonal bands that meet at (10, 10). The square tested above cuts off
                      // their ends; without it they would run into the corners of the picture.
                      const bool onFall = std::fabs(x - y) <= 2;
                      const bool onRise = std::fabs(x + y - 20) <= 2;
                      if (!onFall && !onRise)
                          return std::nullopt;
                      return red;
                  });
}

// A small landscape in a grey frame: sky, sun and a green hill.
std::unique_ptr<XpPixmapBase> DefaultPicture()
{
    constexpr int kWidth = 22, kHeight = 18;
    auto pixmap = std::make_unique<XpPixmap24>();
    if (pixmap->Create(kWidth, kHeight) != XP_S_OK)
        return nullptr;
    for (int y = 0; y < kHeight; ++y)
    {
        uint8_t* row = pixmap->GetRowAt(y);
        for (int x = 0; x < kWidth; ++x)
        {
            Bgra c{0xF0, 0xD8, 0xB0, 255};
            // The frame is tested first because the hill's ellipse reaches beyond the lower edge
            // and would otherwise paint over it.
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1)
                c = {0x80, 0x80, 0x80, 255};
            else if (InDisc(x + 0.5, y + 0.5, 15.5, 5.5, 2.5))
                c = {0x30, 0xD0, 0xF8, 255};
            else if ((x - 8.0) * (x - 8.0) / 4.0 + (y - 18.0) * (y - 18.0) < 49.0 - 1.0)
                c = {0x40, 0xA0, 0x50, 255};
            row[x * 3] = c.blue;
            row[x * 3 + 1] = c.green;
            row[x * 3 + 2] = c.red;
        }
    }
    return pixmap;
}

// A grey picture frame holding a hill under a sun, in a 64 x 64 square: where pictures
// go while none is listed.
std::unique_ptr<XpPixmapBase> EmptyListPicture()
{
    const Bgra ink{0xB0, 0xB0, 0xB0, 255};
    const Bgra paper{0xF0, 0xF0, 0xF0, 255};
    return Render(64,
                  [ink, paper](double x, double y) -> std::optional<Bgra>
                  {
                      if (x < 4 || x > 60 || y < 10 || y > 54)
                          return std::nullopt;
                      const bool frame = x < 7 || x > 57 || y < 13 || y > 51;
                      // A peak with 45-degree slopes: at x = 28 it is 26 high and reaches up to y
                      // = 25; at x = 54 it has run out.
                      const double hill = std::max(0.0, 26 - std::fabs(x - 28));
                      if (frame || InDisc(x, y, 46, 22, 5) || y > 51 - hill)
                          return ink;
                      return paper;
                  });
}

} // namespace

std::unique_ptr<XpPixmapBase> ProgramBitmaps::Load(int id)
{
    // The four help looks differ in their disc colour alone, so a change to the shape in
    // HelpButton reaches them all.
    switch (id)
    {
    case kHelpDisabled:
        return HelpButton({0xA8, 0xA8, 0xA8, 255});
    case kHelpPushed:
        return HelpButton({0x90, 0x50, 0x10, 255});
    case kHelpNormal:
        return HelpButton({0xC8, 0x80, 0x30, 255});
    case kHelpHot:
        return HelpButton({0xF0, 0xB0, 0x60, 255});
    case kNext:
        return Arrow(true);
    case kPrevious:
        return Arrow(false);
    case kDelete:
        return Cross();
    case kDefaultPicture:
        return DefaultPicture();
    case kEmptyList:
        return EmptyListPicture();
    default:
        return nullptr;
    }
}
