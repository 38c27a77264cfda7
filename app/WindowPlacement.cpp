/*
 * Turns a window placement into bytes of a fixed layout and back, and centres a rectangle that
 * lies too far outside an area. Encode and Decode must agree on the field order, since Get finds a
 * value by its index alone. Shifting byte by byte keeps the stored form independent of the
 * machine's byte order.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace
{

void Put(std::vector<uint8_t>& bytes, int value)
{
    const uint32_t v = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(v >> shift));
}

int Get(const uint8_t* bytes, int index)
{
    const uint8_t* p = bytes + index * 4;
    return int(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace

std::vector<uint8_t> WindowPlacement::Encode(int dpi) const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(kSize);
    Put(bytes, kSize);
    Put(bytes, flags);
    // The mask keeps the show command out of the DPI half: 96 DPI with command 3 gives 0x00600003.
    Put(bytes, int((uint32_t(dpi) << 16) | (uint32_t(showCommand) & 0xFFFF)));
    for (int value : {minX, minY, maxX, maxY, normal.left, normal.top, normal.right, normal.bottom})
        Put(bytes, value);
    return bytes;
}

std::optional<WindowPlacement> WindowPlacement::Decode(const uint8_t* bytes, uint32_t size,
                                                       int currentDpi)
{
    if (bytes == nullptr || size != kSize)
        return std::nullopt;
    const uint32_t show = uint32_t(Get(bytes, 2));
    WindowPlacement placement;
    placement.flags = Get(bytes, 1);
    placement.showCommand = int(show & 0xFFFF);
    if (int(show >> 16) != currentDpi || placement.showCommand == kMinimize ||
        placement.showCommand == kShowMinimized)
        return std::nullopt;
    placement.minX = Get(bytes, 3);
    placement.minY = Get(bytes, 4);
    placement.maxX = Get(bytes, 5);
    placement.maxY = Get(bytes, 6);
    placement.normal = {Get(bytes, 7), Get(bytes, 8), Get(bytes, 9), Get(bytes, 10)};
    // A rectangle that cannot be a window is not restored either.
    if (placement.normal.Width() <= 0 || placement.normal.Height() <= 0)
        return std::nullopt;
    return placement;
}

bool RecentreIfOffWorkArea(const PlacementRect& area, PlacementRect& rect)
{
    // The largest overhang of the four edges as a negative number, or 0 when the rectangle lies
    // inside.
    const double outside =
        std::min({0.0, double(rect.top - area.top), double(rect.left - area.left),
                  double(area.right - rect.right), double(area.bottom - rect.bottom)});
    if (outside >= 0.0)
        return false;
    // One overhang is measured against both sizes, whichever edge it came from: 50 outside leaves
    // an 800 by 600 rectangle alone (0.0625 and 0.083) but centres an 800 by 400 one (0.125).
    const double d = std::fabs(outside);
    // An empty rectangle counts as wholly outside rather than dividing by zero.
    const bool far = rect.Width() <= 0 || rect.Height() <= 0 || d / rect.Width() >= 0.1 ||
                     d / rect.Height() >= 0.1;
    if (!far)
        return false;
    CentreRectInArea(area, rect);
    return true;
}

void CentreRectInArea(const PlacementRect& area, PlacementRect& rect)
{
    // Read before the edges change, since both sizes are computed from them.
    const int w = rect.Width();
    const int h = rect.Height();
    rect.top = (area.Height() - h) / 2;
    // A rectangle wider than the area overhangs both sides equally: 1200 in 1000 gives left -100.
    rect.left = (area.Width() - w) / 2;
    rect.bottom = rect.top + h;
    rect.right = rect.left + w;
}
