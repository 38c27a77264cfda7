/*
 * Combines, scales and rotates raw pixel bytes, taking the step of 3 or 4 bytes from each pixmap
 * at run time. The unscaled operations hand a per-pixel lambda to one clipped loop, so they differ
 * only in how a source pixel meets a target pixel. Both stretches go through a shared prologue
 * that refuses unusable sizes, passes equal sizes to the unscaled copy and otherwise finds the
 * target area to write; each then samples in fixed point. The rotations fill a new pixmap through
 * a coordinate map. No state survives a call.
 */
#include "media/XpPixelOps.h"

#include <algorithm>
#include <vector>

namespace
{

// The part of a width x height mapping that lies inside both pixmaps, as skips from each
// edge of the mapped rectangle.
struct Clip
{
    // Counts of columns and rows to skip, none of them negative. The same skip applies to target
    // and source, which keeps each pair of pixels matched.
    int left, right, top, bottom;
    bool Empty(int width, int height) const
    {
        // Skips from opposite edges can add up to more than the size when the rectangles do not
        // meet at all, hence >= and not ==.
        return left + right >= width || top + bottom >= height;
    }
};

Clip ClipMapping(int x, int y, int width, int height, int targetWidth, int targetHeight,
                 int sourceX, int sourceY, int sourceWidth, int sourceHeight)
{
    Clip c;
    // Each edge takes the larger of what the target and the source cut off. With x = -3, width 10,
    // a target 5 wide and a source that covers everything, left is 3 and right is -3 + 10 - 5 = 2,
    // so columns 3 to 7 land on target columns 0 to 4.
    c.left = std::max({0, -x, -sourceX});
    c.right = std::max({0, x + width - targetWidth, sourceX + width - sourceWidth});
    c.top = std::max({0, -y, -sourceY});
    c.bottom = std::max({0, y + height - targetHeight, sourceY + height - sourceHeight});
    return c;
}

inline uint8_t* PixelAt(const XpPixmapBase& pixmap, int x, int y)
{
    // The offset is computed in 64 bits, and the coordinates are not checked: callers clip first.
    return pixmap.GetRowAt(y) + int64_t(x) * pixmap.GetPixelBytes();
}

// Calls op(targetPixel, sourcePixel) for every pair the clipping rule keeps, row by row.
template <typename Op>
void ForEachPair(XpPixmapBase& target, int x, int y, int width, int height,
                 const XpPixmapBase& source, int sourceX, int sourceY, Op op)
{
    // An empty pixmap has no plane and a pixel size of 0, so it is turned away before either is
    // used.
    if (target.IsEmpty() || source.IsEmpty() || width <= 0 || height <= 0)
        return;
    const Clip c = ClipMapping(x, y, width, height, target.GetWidth(), target.GetHeight(), sourceX,
                               sourceY, source.GetWidth(), source.GetHeight());
    if (c.Empty(width, height))
        return;
    const int tStep = target.GetPixelBytes();
    const int sStep = source.GetPixelBytes();
    for (int r = c.top; r < height - c.bottom; ++r)
    {
        uint8_t* t = PixelAt(target, x + c.left, y + r);
        const uint8_t* s = PixelAt(source, sourceX + c.left, sourceY + r);
        for (int col = c.left; col < width - c.right; ++col, t += tStep, s += sStep)
            op(t, s);
    }
}

inline uint8_t Blend(int t, int s, int alpha, int shift)
{
    // The shift floors, also for negative differences: from 0 to 255 at alpha 128 and shift 8
    // gives 32640 >> 8 = 127. Full alpha does not reach the source value (255 * 255 >> 8 = 254),
    // which is why callers copy opaque pixels instead of blending them.
    return static_cast<uint8_t>(t + (((s - t) * alpha) >> shift));
}

void FillBytes(XpPixmapBase& pixmap, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    const int step = pixmap.GetPixelBytes();
    // An empty pixmap has height 0, so nothing is touched. Row padding is not written either.
    for (int y = 0; y < pixmap.GetHeight(); ++y)
    {
        uint8_t* p = pixmap.GetRowAt(y);
        for (int x = 0; x < pixmap.GetWidth(); ++x, p += step)
        {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
            if (step == 4)
                p[3] = alpha;
        }
    }
}

} // namespace

// The alpha argument leaves no trace here, because FillBytes stores it only in 4-byte pixels and
// this pixmap has 3.
void XpPixmapFill(XpPixmap24& pixmap, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    FillBytes(pixmap, red, green, blue, alpha);
}

void XpPixmapFill(XpPixmap24NoHandle& pixmap, uint8_t red, uint8_t green, uint8_t blue)
{
    FillBytes(pixmap, red, green, blue, 255);
}

int XpPixmapCopyRect(XpPixmapBase& target, int x, int y, int width, int height,
                     const XpPixmap32& source, int sourceX, int sourceY)
{
    ForEachPair(target, x, y, width, height, source, sourceX, sourceY,
                [](uint8_t* t, const uint8_t* s)
                {
                    // Alpha 0 leaves the target as it is and 255 copies exactly; only the values
                    // between go through Blend. A fourth target byte, if there is one, keeps its
                    // value.
                    const int a = s[3];
                    if (a == 0)
                        return;
                    for (int ch = 0; ch < 3; ++ch)
                        t[ch] = a == 255 ? s[ch] : Blend(t[ch], s[ch], a, 8);
                });
    return 0;
}

int XpPixmapBlendRect(XpPixmapBase& target, int x, int y, int width, int height,
                      const XpPixmap32& source, int sourceX, int sourceY, uint8_t alpha)
{
    if (alpha == 0)
        return 0;
    // Full constant alpha changes nothing in the per-pixel alpha, so the plain composite does the
    // work and keeps its exact copy of opaque pixels.
    if (alpha == 255)
        return XpPixmapCopyRect(target, x, y, width, height, source, sourceX, sourceY);
    ForEachPair(target, x, y, width, height, source, sourceX, sourceY,
                [alpha](uint8_t* t, const uint8_t* s)
                {
                    // The product of two 8-bit alphas is a 16-bit fraction, hence the shift of 16
                    // below. It is at most 255 * 254 = 64770, and times a channel difference of
                    // 255 it still fits an int.
                    const int k = s[3] * alpha;
                    for (int ch = 0; ch < 3; ++ch)
                        t[ch] = Blend(t[ch], s[ch], k, 16);
                });
    return 0;
}

// Height comes before width in this signature, unlike the other operations. Only the constant
// alpha counts; the alpha byte of a 32-bit source is ignored.
int XpPixmapDrawAt(int height, int width, uint8_t alpha, const XpPixmapBase& source,
                   XpPixmapBase& target, int x, int y)
{
    if (alpha == 0)
        return 0;
    ForEachPair(target, x, y, width, height, source, 0, 0,
                [alpha](uint8_t* t, const uint8_t* s)
                {
                    for (int ch = 0; ch < 3; ++ch)
                        t[ch] = alpha == 255 ? s[ch] : Blend(t[ch], s[ch], alpha, 8);
                });
    return 0;
}

// Copies colour without any blending, so a 4-byte target keeps its own alpha byte. The stretches
// also end here when no scaling is needed.
void XpPixmapCopyUnscaled(XpPixmapBase& target, int x, int y, int width, int height,
                          const XpPixmapBase& source, int sourceX, int sourceY)
{
    ForEachPair(target, x, y, width, height, source, sourceX, sourceY,
                [](uint8_t* t, const uint8_t* s)
                {
                    t[0] = s[0];
                    t[1] = s[1];
                    t[2] = s[2];
                });
}

namespace
{

// The target area a scaled copy writes (step 3 and 4 of the scaled copies), or false.
bool ScaledArea(const XpPixmapBase& target, int tx, int ty, int dw, int dh,
                const XpPixmapBase& source, int sx, int sy, int sw, int sh, XpRect* area)
{
    XpRect tc, sc;
    if (!XpRectIntersect({tx, ty, tx + dw, ty + dh}, {0, 0, target.GetWidth(), target.GetHeight()},
                         &tc))
        return false;
    if (!XpRectIntersect({sx, sy, sx + sw, sy + sh}, {0, 0, source.GetWidth(), source.GetHeight()},
                         &sc))
        return false;
    // Projects the part of the source rectangle that exists onto the target. The left edge is
    // measured from the left and the right edge from the right, so an unclipped edge lands exactly
    // on tx or tx + dw. With tx = 0, dw = 50, sx = 0, sw = 100 and a source 80 wide, right is 50 *
    // -20 / 100 + 50 = 40.
    XpRect mapped;
    mapped.left = static_cast<int>(tx + int64_t(sc.left - sx) * dw / sw);
    mapped.top = static_cast<int>(ty + int64_t(sc.top - sy) * dh / sh);
    // The numerator is zero or negative here and division truncates toward zero, so a fractional
    // right edge moves outward, as the left one does. Samplers must therefore clamp their source
    // index.
    mapped.right = static_cast<int>(int64_t(dw) * (sc.right - (sx + sw)) / sw + tx + dw);
    mapped.bottom = static_cast<int>(int64_t(dh) * (sc.bottom - (sy + sh)) / sh + ty + dh);
    return XpRectIntersect(mapped, tc, area);
}

// True means that area is set and the caller still has to scale. False means there is nothing left
// to do: the sizes were unusable, nothing is visible, or the equal-size copy has already been
// made.
bool ScaledCopyPrologue(XpPixmapBase& target, int tx, int ty, int dw, int dh,
                        const XpPixmapBase& source, int sx, int sy, int sw, int sh, XpRect* area)
{
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || target.IsEmpty() || source.IsEmpty())
        return false;
    if (dw == sw && dh == sh)
    {
        XpPixmapCopyUnscaled(target, tx, ty, dw, dh, source, sx, sy);
        return false;
    }
    return ScaledArea(target, tx, ty, dw, dh, source, sx, sy, sw, sh, area);
}

// Index and fraction of one bilinear sample along an axis; a one-pixel axis reads its
// only pixel twice instead of reaching outside the pixmap.
struct Sample
{
    int index;
    int next;
    int fraction;
};

Sample BilinearSample(int offset, int64_t step, int origin, int extent)
{
    // Position in 1/2048 source pixels: the high bits select the pixel and the low 11 bits the
    // weight of its neighbour. Doubling 2 pixels to 4 gives step 1024, so offset 1 yields p =
    // 1029, index 0 and fraction 1029.
    const int64_t p = offset * step + 5;
    int index = static_cast<int>(origin + (p >> 11));
    int fraction = static_cast<int>(p & 2047);
    if (index < 0)
    {
        index = 0;
        fraction = 0;
    }
    // Keeps next inside the axis. Past the last pair the sample stays on that pair with the
    // largest fraction, which gives the last pixel 2047 of 2048 parts.
    if (index > extent - 2)
    {
        index = extent - 2;
        fraction = 2047;
    }
    // This has to override the clamp above, which turns index into -1 on a one-pixel axis.
    if (extent < 2)
        return {0, 0, 0};
    return {index, index + 1, fraction};
}

} // namespace

void XpPixmapStretchNearest(XpPixmapBase& target, int tx, int ty, int dw, int dh,
                            const XpPixmapBase& source, int sx, int sy, int sw, int sh)
{
    XpRect f;
    if (!ScaledCopyPrologue(target, tx, ty, dw, dh, source, sx, sy, sw, sh, &f))
        return;
    // Source pixels per target pixel in 16.16. Shrinking 4 columns to 2 gives 131072, so target
    // offset 1 reads source offset 2.
    const int64_t stepX = int64_t(sw) * 65536 / dw;
    const int64_t stepY = int64_t(sh) * 65536 / dh;
    const int tStep = target.GetPixelBytes();
    const int sStep = source.GetPixelBytes();
    for (int ty2 = f.top; ty2 < f.bottom; ++ty2)
    {
        // The offset counts from ty, not from the clipped top, so a clipped copy picks the same
        // source rows as an unclipped one.
        const int64_t row = sy + (((ty2 - ty) * stepY) >> 16);
        const int srcRow = static_cast<int>(std::clamp<int64_t>(row, 0, source.GetHeight() - 1));
        const uint8_t* sRow = source.GetRowAt(srcRow);
        uint8_t* t = PixelAt(target, f.left, ty2);
        for (int tx2 = f.left; tx2 < f.right; ++tx2, t += tStep)
        {
            const int64_t col = sx + (((tx2 - tx) * stepX) >> 16);
            const uint8_t* s = sRow + std::clamp<int64_t>(col, 0, source.GetWidth() - 1) * sStep;
            t[0] = s[0];
            t[1] = s[1];
            t[2] = s[2];
        }
    }
}

void XpPixmapStretchBilinear(XpPixmapBase& target, int tx, int ty, int dw, int dh,
                             const XpPixmapBase& source, int sx, int sy, int sw, int sh)
{
    XpRect f;
    if (!ScaledCopyPrologue(target, tx, ty, dw, dh, source, sx, sy, sw, sh, &f))
        return;
    const int64_t stepX = int64_t(sw) * 2048 / dw;
    const int64_t stepY = int64_t(sh) * 2048 / dh;
    // Column samples do not depend on the row, so they are worked out once and reused for every
    // target row.
    std::vector<Sample> columns(static_cast<size_t>(f.Width()));
    for (int j = 0; j < f.Width(); ++j)
        columns[size_t(j)] = BilinearSample(f.left - tx + j, stepX, sx, source.GetWidth());
    const int tStep = target.GetPixelBytes();
    const int sStep = source.GetPixelBytes();
    for (int ty2 = f.top; ty2 < f.bottom; ++ty2)
    {
        const Sample row = BilinearSample(ty2 - ty, stepY, sy, source.GetHeight());
        const uint8_t* r0 = source.GetRowAt(row.index);
        const uint8_t* r1 = source.GetRowAt(row.next);
        uint8_t* t = PixelAt(target, f.left, ty2);
        for (const Sample& col : columns)
        {
            const uint8_t* p00 = r0 + int64_t(col.index) * sStep;
            const uint8_t* p10 = r0 + int64_t(col.next) * sStep;
            const uint8_t* p01 = r1 + int64_t(col.index) * sStep;
            const uint8_t* p11 = r1 + int64_t(col.next) * sStep;
            const uint32_t fx = uint32_t(col.fraction), fy = uint32_t(row.fraction);
            for (int ch = 0; ch < 3; ++ch)
            {
                // The four weights add up to 2048 * 2048 = 2^22, which the shift by 22 divides
                // out. The largest sum, 255 * 2^22, fits 32 unsigned bits.
                const uint32_t v = p00[ch] * (2048 - fx) * (2048 - fy) +
                                   p10[ch] * fx * (2048 - fy) + p01[ch] * (2048 - fx) * fy +
                                   p11[ch] * fx * fy;
                t[ch] = static_cast<uint8_t>(v >> 22);
            }
            t += tStep;
        }
    }
}

namespace
{

// Builds the rotated copy: dest(mapX(x, y), mapY(x, y)) = source(x, y).
template <typename Map>
XpPixmap24NoHandle* Rotated(const XpPixmap24NoHandle& source, int width, int height, Map map)
{
    // The map must send each source pixel to its own place inside width x height, since nothing is
    // clipped here. The caller owns the result. An empty source asks for a 0 x 0 pixmap, which
    // Create refuses, so the answer is null.
    auto* result = new XpPixmap24NoHandle;
    if (result->Create(width, height) != XP_S_OK)
    {
        delete result;
        return nullptr;
    }
    for (int y = 0; y < source.GetHeight(); ++y)
    {
        const uint8_t* s = source.GetRowAt(y);
        for (int x = 0; x < source.GetWidth(); ++x, s += 3)
        {
            int dx, dy;
            map(x, y, &dx, &dy);
            uint8_t* d = PixelAt(*result, dx, dy);
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    return result;
}

} // namespace

XpPixmap24NoHandle* XpPixmapRotate180(const XpPixmap24NoHandle& pixmap)
{
    const int w = pixmap.GetWidth(), h = pixmap.GetHeight();
    return Rotated(pixmap, w, h,
                   [w, h](int x, int y, int* dx, int* dy)
                   {
                       *dx = w - 1 - x;
                       *dy = h - 1 - y;
                   });
}

XpPixmap24NoHandle* XpPixmapRotateClockwise(const XpPixmap24NoHandle& pixmap)
{
    const int w = pixmap.GetWidth(), h = pixmap.GetHeight();
    // Width and height change places. In a 3 x 2 picture the top-left pixel goes to (2 - 1 - 0, 0)
    // = (1, 0), the top-right corner of the 2 x 3 result.
    return Rotated(pixmap, h, w,
                   [h](int x, int y, int* dx, int* dy)
                   {
                       *dx = h - 1 - y;
                       *dy = x;
                   });
}

XpPixmap24NoHandle* XpPixmapRotateCounterClockwise(const XpPixmap24NoHandle& pixmap)
{
    const int w = pixmap.GetWidth(), h = pixmap.GetHeight();
    // For a 3 x 2 picture the top-left pixel goes to (0, 3 - 1 - 0) = (0, 2), the bottom-left
    // corner.
    return Rotated(pixmap, h, w,
                   [w](int x, int y, int* dx, int* dy)
                   {
                       *dx = y;
                       *dy = w - 1 - x;
                   });
}

bool XpRectIntersect(const XpRect& a, const XpRect& b, XpRect* out)
{
    // Built in a local first, so out may be the same object as a or b. Right and bottom are
    // exclusive: rectangles that only share an edge do not intersect.
    XpRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
    if (r.left < r.right && r.top < r.bottom)
    {
        *out = r;
        return true;
    }
    *out = XpRect{};
    return false;
}

void XpFitSizeKeepAspect(int iw, int ih, int bw, int bh, int* outWidth, int* outHeight)
{
    if (ih == 0 || bh == 0 || (iw == 0 && bw == 0))
    {
        *outWidth = 0;
        *outHeight = 0;
        return;
    }
    // Compares iw / ih with bw / bh by cross-multiplying in 64 bits, without rounding. An image of
    // 300 x 400 in a 200 x 200 box gives 60000 < 80000, so height fills the box and width is 300 *
    // 200 / 400 = 150.
    if (int64_t(iw) * bh < int64_t(ih) * bw)
    {
        *outWidth = static_cast<int>(int64_t(iw) * bh / ih);
        *outHeight = bh;
    }
    else
    {
        *outWidth = bw;
        // iw is not 0 here: iw = 0 with bw > 0 takes the branch above.
        *outHeight = static_cast<int>(int64_t(ih) * bw / iw);
    }
}
