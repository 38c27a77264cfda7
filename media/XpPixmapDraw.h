#pragma once
// The window-independent half of drawing a pixmap into a window: cut the destination to
// the visible area, choose the resampling kernel and resample only what is visible into a
// temporary. The window library's bridge then blits the plan's pixels 1:1. Also the box
// reducers used before a large bilinear shrink, and the reader of in-memory bitmaps.
#include <cstdint>
#include <memory>

#include "media/XpPixmap.h"
#include "media/XpRect.h"

struct XpPixmapDrawPlan
{
    // False when nothing is visible (or a temporary could not be made).
    bool draw = false;
    // Where the pixels go, in destination coordinates (the visible part of the
    // destination rectangle).
    XpRect dest;
    // Resampled pixels of exactly dest's size; null at 1:1, where the bridge reads the
    // source pixmap itself from (sourceX, sourceY), top-down rows.
    std::unique_ptr<XpPixmap24NoHandle> temp;
    int sourceX = 0;
    int sourceY = 0;
};

// Quality values: 0 nearest neighbour, 3 box pre-reduction then bilinear, any other value
// bilinear. The shrink quality serves when both dimensions shrink, the enlarge quality
// when both grow, and the smaller of the two otherwise (3 then counting as bilinear).
void XpPixmapPrepareDraw(const XpPixmapBase& pixmap, const XpRect& clipBox, int destX, int destY,
                         int destWidth, int destHeight, int sourceX, int sourceY, int sourceWidth,
                         int sourceHeight, int shrinkQuality, int enlargeQuality,
                         XpPixmapDrawPlan* plan);

// Box reduction by 2, 4, 8 or 16 into an empty result (left empty when it cannot be made).
void XpPixmapReduce2(const XpPixmapBase& source, XpPixmap24NoHandle& result);
void XpPixmapReduce4(const XpPixmapBase& source, XpPixmap24NoHandle& result);
void XpPixmapReduce8(const XpPixmapBase& source, XpPixmap24NoHandle& result);
void XpPixmapReduce16(const XpPixmapBase& source, XpPixmap24NoHandle& result);

// A new XpPixmap24 (24-bit bitmap) or XpPixmap32 (32-bit) from bottom-up bitmap bytes,
// with or without the 14-byte "BM" file header; null for anything else.
XpPixmapBase* XpPixmapFromDIB(const uint8_t* bytes, uint32_t count);
