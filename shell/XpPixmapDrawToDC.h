#pragma once
// Drawing a 24-bit pixmap into a window's device context at any size, and loading the
// program's own bitmaps by id. The media library plans the drawing without a window
// library (what is visible, which kernel, the resampled pixels); this side only asks the
// device context what is visible and copies the planned pixels 1:1.
#include <memory>

#include "media/XpPixmap.h"

class wxDC;

// Draws the source rectangle (sx, sy, sw, sh) of the pixmap into the destination
// rectangle (x, y, dw, dh), cut to the device context's clipping box. Quality values as
// XpPixmapPrepareDraw: the program passes shrink quality 1 and enlarge quality 0, so
// pictures shrink bilinearly and grow by pixel repetition. Draws nothing for a pixmap
// without pixels or an invisible destination.
void XpPixmapDrawToDC(const XpPixmapBase& pixmap, int dw, wxDC& dc, int x, int y, int dh, int sx,
                      int sy, int sw, int sh, int shrinkQuality, int enlargeQuality);

// A new pixmap of the program's bitmap with this id (24-bit or 32-bit with alpha), or null
// for an id the program does not have. The caller owns it.
std::unique_ptr<XpPixmapBase> XpPixmapFromResource(int id);
