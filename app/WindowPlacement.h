#pragma once
// A main-window placement as it is stored in the registry: eleven little-endian int32
// (44 bytes) - length, flags, show command, minimised and maximised positions and the
// normal rectangle - with the screen's horizontal DPI in the high word of the show
// command, so that a placement saved at another DPI is not restored.
#include <cstdint>
#include <optional>
#include <vector>

struct PlacementRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PlacementRect&) const = default;
};

struct WindowPlacement
{
    static constexpr int kSize = 44;
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMinimized = 2;
    static constexpr int kShowMaximized = 3;
    static constexpr int kMinimize = 6;

    int flags = 0;
    int showCommand = kShowNormal;
    int minX = -1, minY = -1, maxX = -1, maxY = -1;
    PlacementRect normal;

    // The stored bytes with the DPI in the high word of the show command.
    std::vector<uint8_t> Encode(int dpi) const;
    // Empty for another size, a placement saved at another DPI, or a minimised one.
    static std::optional<WindowPlacement> Decode(const uint8_t* bytes, uint32_t size,
                                                 int currentDpi);
};

// When the rectangle lies 10% or more of its width or height outside the area, centres
// it (CentreRectInArea) and returns true.
bool RecentreIfOffWorkArea(const PlacementRect& area, PlacementRect& rect);
// Keeps the size; the area's own origin is not added.
void CentreRectInArea(const PlacementRect& area, PlacementRect& rect);
