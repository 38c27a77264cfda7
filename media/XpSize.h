#pragma once
// A width and height in pixels, 0 x 0 by default.
struct XpSize
{
    int width = 0;
    int height = 0;
    bool operator==(const XpSize&) const = default;
};
