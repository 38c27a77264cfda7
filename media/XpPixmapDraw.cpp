/*
 * Prepares a scaled draw by clipping the destination, picking a resampling method and rendering
 * just the visible pixels into a temporary. For a strong shrink at the highest quality, the whole
 * source is first averaged down by a power of two and the bilinear copy covers the remaining
 * ratio. The plan is marked drawable only as the last step, so each early exit leaves it switched
 * off. Separately, it turns bottom-up bitmap bytes into a top-down pixmap that the caller owns.
 */
#include "media/XpPixmapDraw.h"

#include <algorithm>
#include <cstring>

#include "media/XpPixelOps.h"

namespace
{

// Averages k x k blocks. The shift must satisfy 2^shift = k * k, so half of it divides a single
// line of k pixels. If the result cannot be created it stays empty, which callers test.
void ReduceBy(const XpPixmapBase& source, XpPixmap24NoHandle& result, int k, int shift)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    // Sizes round up so that leftover pixels get a cell of their own: width 5 with k = 2 gives 3
    // columns, two from full blocks and one from column 4.
    if (result.Create((w + k - 1) / k, (h + k - 1) / k) != XP_S_OK)
        return;
    const int fullX = w / k, fullY = h / k;
    const int step = source.GetPixelBytes();
    const int lineShift = shift / 2;
    auto px = [&](int x, int y) { return source.GetRowAt(y) + int64_t(x) * step; };
    for (int by = 0; by < fullY; ++by)
    {
        for (int bx = 0; bx < fullX; ++bx)
        {
            uint8_t* d = result.GetRowAt(by) + int64_t(bx) * 3;
            for (int ch = 0; ch < 3; ++ch)
            {
                int sum = 0;
                for (int y = 0; y < k; ++y)
                    for (int x = 0; x < k; ++x)
                        sum += px(bx * k + x, by * k + y)[ch];
                d[ch] = static_cast<uint8_t>(sum >> shift);
            }
        }
        // The extra cell averages k pixels down the first leftover column, so it divides by k
        // through lineShift and not by k * k.
        if (w % k != 0)
        {
            uint8_t* d = result.GetRowAt(by) + int64_t(fullX) * 3;
            for (int ch = 0; ch < 3; ++ch)
            {
                int sum = 0;
                for (int y = 0; y < k; ++y)
                    sum += px(fullX * k, by * k + y)[ch];
                d[ch] = static_cast<uint8_t>(sum >> lineShift);
            }
        }
    }
    if (h % k != 0)
    {
        for (int bx = 0; bx < fullX; ++bx)
        {
            uint8_t* d = result.GetRowAt(fullY) + int64_t(bx) * 3;
            for (int ch = 0; ch < 3; ++ch)
            {
                int sum = 0;
                for (int x = 0; x < k; ++x)
                    sum += px(bx * k + x, fullY * k)[ch];
                d[ch] = static_cast<uint8_t>(sum >> lineShift);
            }
        }
        // The corner belongs to neither a full row nor a full column of blocks and takes one
        // source pixel unchanged.
        if (w % k != 0)
            std::memcpy(result.GetRowAt(fullY) + int64_t(fullX) * 3, px(fullX * k, fullY * k), 3);
    }
}

void Reduce(const XpPixmapBase& source, XpPixmap24NoHandle& result, int k)
{
    switch (k)
    {
    case 2:
        XpPixmapReduce2(source, result);
        break;
    case 4:
        XpPixmapReduce4(source, result);
        break;
    case 8:
        XpPixmapReduce8(source, result);
        break;
    default:
        XpPixmapReduce16(source, result);
        break;
    }
}

// The reduction factor for quality 3 from the widths alone; 1 when none applies.
int PreReductionFactor(int sourceWidth, int destWidth)
{
    // Tries ever larger factors until the reduced width would drop below the destination. From
    // 1000 to 100 the widths 500, 250 and 125 still suffice but 62 does not, so 8 is returned and
    // bilinear scaling goes from 125 to 100.
    for (int f = 2; f <= 32; f *= 2)
        if (sourceWidth / f < destWidth)
            return f / 2;
    return 1;
}

int ChooseQuality(int dw, int dh, int sw, int sh, int shrinkQuality, int enlargeQuality,
                  bool* sameDirection)
{
    // Both axes must change strictly. If one keeps its size or they go opposite ways, neither flag
    // is set and the smaller quality wins.
    const bool enlarge = dw > sw && dh > sh;
    const bool reduce = dw < sw && dh < sh;
    *sameDirection = enlarge || reduce;
    if (reduce)
        return shrinkQuality;
    if (enlarge)
        return enlargeQuality;
    return std::min(shrinkQuality, enlargeQuality);
}

} // namespace

void XpPixmapReduce2(const XpPixmapBase& source, XpPixmap24NoHandle& result)
{
    ReduceBy(source, result, 2, 2);
}
void XpPixmapReduce4(const XpPixmapBase& source, XpPixmap24NoHandle& result)
{
    ReduceBy(source, result, 4, 4);
}
void XpPixmapReduce8(const XpPixmapBase& source, XpPixmap24NoHandle& result)
{
    ReduceBy(source, result, 8, 6);
}
void XpPixmapReduce16(const XpPixmapBase& source, XpPixmap24NoHandle& result)
{
    ReduceBy(source, result, 16, 8);
}

void XpPixmapPrepareDraw(const XpPixmapBase& pixmap, const XpRect& clipBox, int x, int y, int dw,
                         int dh, int sx, int sy, int sw, int sh, int shrinkQuality,
                         int enlargeQuality, XpPixmapDrawPlan* plan)
{
    // Resets a reused plan before anything can return early, so no stale temporary or flag
    // remains.
    plan->draw = false;
    plan->temp.reset();
    XpRect c;
    if (pixmap.IsEmpty() || !XpRectIntersect(clipBox, {x, y, x + dw, y + dh}, &c))
        return;
    plan->dest = c;
    if (dw == sw && dh == sh)
    {
        // At 1:1 the source start moves by what was clipped: a destination at x = 10 with its
        // first visible column at 30 starts reading at sx + 20.
        plan->sourceX = c.left - x + sx;
        plan->sourceY = sy + (c.top - y);
        plan->draw = true;
        return;
    }
    bool same = false;
    const int quality = ChooseQuality(dw, dh, sw, sh, shrinkQuality, enlargeQuality, &same);
    auto temp = std::make_unique<XpPixmap24NoHandle>();
    if (temp->Create(c.Width(), c.Height()) != XP_S_OK)
        return;
    // Places the full destination rectangle relative to the temporary, so these offsets are zero
    // or negative. The stretch clips to the temporary but keeps the scale of the whole rectangle.
    const int ox = x - c.left, oy = y - c.top;
    // Enlarging at quality 3 also ends up with k = 1, because half the source width is already
    // below the destination width.
    const int k = (quality == 3 && same) ? PreReductionFactor(sw, dw) : 1;
    if (quality == 0)
    {
        XpPixmapStretchNearest(*temp, ox, oy, dw, dh, pixmap, sx, sy, sw, sh);
    }
    else if (k == 1)
    {
        XpPixmapStretchBilinear(*temp, ox, oy, dw, dh, pixmap, sx, sy, sw, sh);
    }
    else
    {
        XpPixmap24NoHandle reduced;
        Reduce(pixmap, reduced, k);
        if (reduced.IsEmpty())
            return;
        // The source rectangle is carried over by the real reduced size, which was rounded up, and
        // not by dividing by k. For a pixmap 1000 wide reduced to 125, a part from 200 to 1000
        // becomes 25 to 125. Scaling both edges and then subtracting keeps the right edge in
        // place.
        const int64_t rw = reduced.GetWidth(), rh = reduced.GetHeight();
        const int64_t w = pixmap.GetWidth(), h = pixmap.GetHeight();
        const int left = int(rw * sx / w), top = int(rh * sy / h);
        const int right = int(rw * (sx + sw) / w), bottom = int(rh * (sy + sh) / h);
        XpPixmapStretchBilinear(*temp, ox, oy, dw, dh, reduced, left, top, right - left,
                                bottom - top);
    }
    plan->temp = std::move(temp);
    plan->sourceX = 0;
    plan->sourceY = 0;
    plan->draw = true;
}

namespace
{

uint32_t Le32(const uint8_t* p)
{
    // Bytes are combined one by one, so the address need not be aligned. The casts come before the
    // shifts because a high byte shifted by 24 would not fit a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

XpPixmapBase* XpPixmapFromDIB(const uint8_t* bytes, uint32_t count)
{
    // Guarantees that the two signature bytes can be read; the check below repeats the test with
    // the file header counted in.
    if (bytes == nullptr || count < 40)
        return nullptr;
    uint64_t start = 0;
    if (bytes[0] == 'B' && bytes[1] == 'M')
        start = 14;
    if (uint64_t(count) < start + 40)
        return nullptr;
    const uint8_t* header = bytes + start;
    const uint32_t headerSize = Le32(header);
    const int32_t width = int32_t(Le32(header + 4));
    const int32_t height = int32_t(Le32(header + 8));
    const uint16_t bitCount = Le16(header + 14);
    const uint32_t compression = Le32(header + 16);
    // In this format a negative height marks top-down rows, so it is refused; the copy below
    // assumes the bottom row comes first.
    if (headerSize < 40 || width <= 0 || height <= 0 || bitCount == 0)
        return nullptr;
    if (bitCount != 24 && bitCount != 32)
        return nullptr;
    // Rows follow the header as long as it says it is; a plain 40-byte header with bit
    // fields is followed by the three colour masks.
    uint64_t dataStart = start + headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
    // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, which round up to 4 words or
    // 16 bytes. The 64-bit type lets the size check below compare huge claimed dimensions with
    // count without wrapping.
    const uint64_t rowBytes = ((uint64_t(bitCount) * uint64_t(width) + 31) / 32) * 4;
    if (dataStart + rowBytes * uint64_t(height) > count)
        return nullptr;
    XpPixmapBase* pixmap =
        bitCount == 24 ? static_cast<XpPixmapBase*>(new XpPixmap24) : new XpPixmap32;
    if (pixmap->Create(width, height) != XP_S_OK)
    {
        delete pixmap;
        return nullptr;
    }
    const size_t copy = std::min<size_t>(size_t(rowBytes), size_t(pixmap->GetRowBytes()));
    // Flips the picture: with height 3, stored row 0 goes to pixmap row 2.
    for (int32_t i = 0; i < height; ++i)
        std::memcpy(pixmap->GetRowAt(height - 1 - i), bytes + dataStart + uint64_t(i) * rowBytes,
                    copy);
    return pixmap;
}
