#pragma once
// A rectangle in pixels: left, top, right, bottom, with right and bottom exclusive.
struct XpRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const XpRect&) const = default;
};
