#pragma once
// Pixel operations on pixmaps: fill, alpha compositing, constant-alpha drawing, scaled
// copies (nearest neighbour in 16.16 and bilinear in 11-bit fixed point), the three
// rotations that turn a picture upright, and two small geometric helpers. Everything is
// integer arithmetic; blends floor with an arithmetic shift. Coordinates are pixels, x to
// the right and y down from the top-left pixel. The operations report nothing: what lies
// outside either pixmap is simply not written.
#include <cstdint>

#include "media/XpPixmap.h"
#include "media/XpRect.h"

void XpPixmapFill(XpPixmap24& pixmap, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
void XpPixmapFill(XpPixmap24NoHandle& pixmap, uint8_t red, uint8_t green, uint8_t blue);

// Composites the BGRA source rectangle onto the 24-bit target with its per-pixel alpha.
int XpPixmapCopyRect(XpPixmapBase& target, int x, int y, int width, int height,
                     const XpPixmap32& source, int sourceX, int sourceY);
// The same with the per-pixel alpha scaled by a constant alpha.
int XpPixmapBlendRect(XpPixmapBase& target, int x, int y, int width, int height,
                      const XpPixmap32& source, int sourceX, int sourceY, uint8_t alpha);
// Draws the width x height top-left corner of the source onto the target at (x, y).
int XpPixmapDrawAt(int height, int width, uint8_t alpha, const XpPixmapBase& source,
                   XpPixmapBase& target, int x, int y);

void XpPixmapStretchNearest(XpPixmapBase& target, int targetX, int targetY, int targetWidth,
                            int targetHeight, const XpPixmapBase& source, int sourceX, int sourceY,
                            int sourceWidth, int sourceHeight);
void XpPixmapStretchBilinear(XpPixmapBase& target, int targetX, int targetY, int targetWidth,
                             int targetHeight, const XpPixmapBase& source, int sourceX, int sourceY,
                             int sourceWidth, int sourceHeight);
void XpPixmapCopyUnscaled(XpPixmapBase& target, int x, int y, int width, int height,
                          const XpPixmapBase& source, int sourceX, int sourceY);

// New pixmaps (the argument is left alone); null when one cannot be created.
XpPixmap24NoHandle* XpPixmapRotate180(const XpPixmap24NoHandle& pixmap);
XpPixmap24NoHandle* XpPixmapRotateClockwise(const XpPixmap24NoHandle& pixmap);
XpPixmap24NoHandle* XpPixmapRotateCounterClockwise(const XpPixmap24NoHandle& pixmap);

// True and the intersection, or false and an all-zero rectangle.
bool XpRectIntersect(const XpRect& a, const XpRect& b, XpRect* out);
// The largest size of the image's aspect ratio inside the box (0 x 0 for a zero height
// or a box of zero height, and when both widths are 0).
void XpFitSizeKeepAspect(int imageWidth, int imageHeight, int boxWidth, int boxHeight,
                         int* outWidth, int* outHeight);
