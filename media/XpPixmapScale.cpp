/*
 * Changes a pixmap's size by way of a temporary one. XpPixmapResize sends exact halves and thirds
 * on both axes to BlockBoth and other sizes through Pass twice: rows into a temporary of the new
 * width and old height, then columns back into the pixmap. Pass picks the line kernel from n and
 * m, so one axis may shrink while the other grows. The pixmap's block is created anew only after
 * its pixels have been read into the temporary, and both resizing and cropping depend on that
 * order.
 */
#include "media/XpPixmapScale.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace
{

// One line of pixels along a pass: `count` pixels `stride` bytes apart, three channels.
struct Line
{
    const uint8_t* src;
    int64_t srcStride;
    uint8_t* dst;
    int64_t dstStride;
};

inline int P(const Line& l, int index, int ch)
{
    return l.src[index * l.srcStride + ch];
}

inline void Put(const Line& l, int index, int ch, int64_t value)
{
    l.dst[index * l.dstStride + ch] = static_cast<uint8_t>(value);
}

void HalfLine(const Line& l, int m)
{
    for (int x = 0; x < m; ++x)
        for (int ch = 0; ch < 3; ++ch)
            Put(l, x, ch, (P(l, 2 * x, ch) + P(l, 2 * x + 1, ch)) >> 1);
}

void SpreadLine(const Line& l, int m)
{
    for (int x = 0; x < m; ++x)
        for (int ch = 0; ch < 3; ++ch)
            Put(l, x, ch, P(l, 0, ch));
}

void CopyLine(const Line& l, int m)
{
    for (int x = 0; x < m; ++x)
        for (int ch = 0; ch < 3; ++ch)
            Put(l, x, ch, P(l, x, ch));
}

// Exact area averaging of n pixels onto m (n > m) on the grid of their common multiple.
struct ShrinkPlan
{
    // Units of the common grid: u for each source pixel, c for each output pixel. For n = 3 and m
    // = 2 the grid has 6 units, so u = 2 and c = 3.
    int64_t u, c;
    uint64_t reciprocal;
};

ShrinkPlan MakeShrinkPlan(int n, int m)
{
    const int64_t g = std::gcd(int64_t(n), int64_t(m));
    const int64_t lcm = int64_t(n) * m / g;
    ShrinkPlan plan;
    plan.u = lcm / n;
    plan.c = lcm / m;
    // Turns the division by c into a multiplication and a shift. It is rounded down, so a sum of
    // at most 255 * c cannot give more than 255.
    plan.reciprocal = (uint64_t(1) << 32) / uint64_t(plan.c);
    return plan;
}

void ShrinkLine(const Line& l, int n, int m, const ShrinkPlan& plan)
{
    for (int ch = 0; ch < 3; ++ch)
    {
        // Between output pixels o holds the units of pixel s not yet spent. With n = 3 and m = 2
        // the first output takes 2 units of pixel 0 and 1 of pixel 1, leaving o = 1; the second
        // takes that unit and 2 of pixel 2, ending at o = 0.
        int64_t o = 0;
        int s = 0;
        for (int x = 0; x < m; ++x)
        {
            uint64_t sum = 0;
            if (o >= 1)
            {
                sum += uint64_t(o) * P(l, s, ch);
                ++s;
            }
            while (o + plan.u <= plan.c)
            {
                sum += uint64_t(plan.u) * P(l, s, ch);
                o += plan.u;
                ++s;
            }
            if (o < plan.c)
            {
                // s < n here: the units still owed come from a pixel not yet used.
                sum += uint64_t(plan.c - o) * P(l, s < n ? s : n - 1, ch);
                // s stays where it is, because the rest of this pixel opens the next output pixel.
                o += plan.u;
            }
            Put(l, x, ch, int64_t((sum * plan.reciprocal) >> 32));
            o -= plan.c;
        }
    }
}

struct CubicPlan
{
    std::vector<int> index;
    std::vector<int32_t> w[4];
};

CubicPlan MakeCubicPlan(int n, int m)
{
    CubicPlan plan;
    plan.index.resize(size_t(m) + 1);
    for (auto& w : plan.w)
        w.resize(size_t(m) + 1);
    for (int j = 0; j < m; ++j)
    {
        // Puts the first and last output pixels exactly on the first and last source pixels. With
        // n = 4 and m = 7, j = 3 gives q = 1.5: index 1, fraction 0.5. Pass calls this only for m
        // > n > 1, so m - 1 is not 0.
        const double q = double(j) * (n - 1) / (m - 1);
        double whole;
        const double t = std::modf(q, &whole);
        plan.index[size_t(j)] = static_cast<int>(whole);
        int32_t weights[4];
        XpScaleCubicWeights(t, weights);
        for (int k = 0; k < 4; ++k)
            plan.w[k][size_t(j)] = weights[k];
    }
    return plan;
}

int LinearValue(const Line& l, int k, int j, int n, int m, int ch)
{
    double whole;
    const double t = std::modf(double(j) * (n - 1) / (m - 1), &whole);
    return static_cast<int>(P(l, k, ch) * (1 - t) + P(l, k + 1, ch) * t + 0.5);
}

void EnlargeLine(const Line& l, int n, int m, const CubicPlan& plan)
{
    for (int ch = 0; ch < 3; ++ch)
    {
        for (int j = 0; j < m - 1; ++j)
        {
            const int k = plan.index[size_t(j)];
            // The cubic reads pixels k - 1 to k + 2, so near the ends two pixels are blended
            // instead. Lines of 2 or 3 pixels are done wholly this way.
            if (k < 1 || k >= n - 2)
            {
                Put(l, j, ch, LinearValue(l, k, j, n, m, ch));
                continue;
            }
            int64_t v = int64_t(plan.w[3][size_t(j)]) * P(l, k + 2, ch) +
                        int64_t(plan.w[0][size_t(j)]) * P(l, k - 1, ch) +
                        int64_t(plan.w[2][size_t(j)]) * P(l, k + 1, ch) +
                        int64_t(plan.w[1][size_t(j)]) * P(l, k, ch) + 32768;
            // The outer weights are negative between pixels, so a sharp edge can push the sum
            // below 0 or above 255, and the byte would wrap.
            if (v < 0)
                v = 0;
            else if (v >= 0xFF0001)
                v = 0xFF0000;
            Put(l, j, ch, v >> 16);
        }
        // Copied because its index is n - 1: even the linear blend would read one pixel past the
        // line.
        Put(l, m - 1, ch, P(l, n - 1, ch));
    }
}

// One pass along rows (horizontal) or columns (vertical): n pixels become m, for each of
// `lines` lines.
void Pass(const XpPixmapBase& from, XpPixmapBase& to, bool horizontal, int n, int m)
{
    const int lines = horizontal ? from.GetHeight() : from.GetWidth();
    const int64_t fromAlong = horizontal ? 3 : from.GetRowBytes();
    const int64_t toAlong = horizontal ? 3 : to.GetRowBytes();
    const int64_t fromAcross = horizontal ? from.GetRowBytes() : 3;
    const int64_t toAcross = horizontal ? to.GetRowBytes() : 3;
    ShrinkPlan shrink{};
    CubicPlan cubic;
    // A plan depends on n and m alone, so one serves the whole pass. A single source pixel needs
    // none, having no neighbour to blend with.
    if (n > m && n != 2 * m)
        shrink = MakeShrinkPlan(n, m);
    else if (n > 1 && n < m)
        cubic = MakeCubicPlan(n, m);
    for (int i = 0; i < lines; ++i)
    {
        const Line l{from.GetBits() + i * fromAcross, fromAlong, to.GetBits() + i * toAcross,
                     toAlong};
        if (n == m)
            CopyLine(l, m);
        else if (n == 2 * m)
            HalfLine(l, m);
        else if (n > m)
            ShrinkLine(l, n, m, shrink);
        else if (n == 1)
            SpreadLine(l, m);
        else
            EnlargeLine(l, n, m, cubic);
    }
}

// Sum of the factor x factor block at (x, y), per channel, divided as the kernel says.
void BlockBoth(const XpPixmapBase& from, XpPixmapBase& to, int factor)
{
    for (int y = 0; y < to.GetHeight(); ++y)
    {
        for (int x = 0; x < to.GetWidth(); ++x)
        {
            uint8_t* d = to.GetRowAt(y) + int64_t(x) * 3;
            for (int ch = 0; ch < 3; ++ch)
            {
                // Summing the whole block rounds down once. Rows 0, 1 and 1, 2 give 4 >> 2 = 1
                // here, but HalfLine on both axes would give 0.
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += from.GetRowAt(factor * y + dy)[int64_t(factor * x + dx) * 3 + ch];
                d[ch] = static_cast<uint8_t>(factor == 2 ? sum >> 2 : sum / 9);
            }
        }
    }
}

// Replaces the pixmap's block by the temporary's (same size).
XpError TakeBlock(XpPixmapBase& pixmap, const XpPixmapBase& temp)
{
    const XpError error = pixmap.Create(temp.GetWidth(), temp.GetHeight());
    if (error != XP_S_OK)
        return error;
    std::memcpy(pixmap.GetBits(), temp.GetBits(), size_t(temp.GetDataSize()));
    return XP_S_OK;
}

} // namespace

void XpScaleCubicWeights(double t, int32_t weights[4])
{
    // At t = 0 the weights are 0, 65536, 0, 0, the pixel itself. At t = 0.5 they are -4095, 36864,
    // 36864, -4095, since the cast cuts towards zero.
    weights[0] = static_cast<int32_t>(-t * (t - 1) * (t - 2) * 10922.666666666666 + 0.5);
    weights[1] = static_cast<int32_t>((t + 1) * (t - 1) * (t - 2) * 32768 + 0.5);
    weights[2] = static_cast<int32_t>(-(t + 1) * t * (t - 2) * 32768 + 0.5);
    weights[3] = static_cast<int32_t>((t + 1) * t * (t - 1) * 10922.666666666666 + 0.5);
}

XpError XpPixmapResize(XpPixmapBase& pixmap, int width, int height)
{
    if (pixmap.IsEmpty())
        return XP_E_GENERIC;
    // Taken now because the second pass still needs h0 after the pixmap has its new size.
    const int w0 = pixmap.GetWidth(), h0 = pixmap.GetHeight();
    if (width == w0 && height == h0)
        return XP_S_OK;
    if (width <= 0 || height <= 0)
        return XP_E_GENERIC;
    XpPixmap24NoHandle temp;
    const int factor = (w0 == 2 * width && h0 == 2 * height)   ? 2
                       : (w0 == 3 * width && h0 == 3 * height) ? 3
                                                               : 0;
    if (factor != 0)
    {
        if (temp.Create(width, height) != XP_S_OK)
            return XP_E_OUT_OF_MEMORY;
        BlockBoth(pixmap, temp, factor);
        return TakeBlock(pixmap, temp);
    }
    if (temp.Create(width, h0) != XP_S_OK)
        return XP_E_OUT_OF_MEMORY;
    Pass(pixmap, temp, true, w0, width);
    const XpError error = pixmap.Create(width, height);
    if (error != XP_S_OK)
        return error;
    Pass(temp, pixmap, false, h0, height);
    return XP_S_OK;
}

XpError XpPixmapCrop(XpPixmapBase& pixmap, XpRect rect)
{
    if (rect.left < 0 || rect.top < 0 || rect.right > pixmap.GetWidth() ||
        rect.bottom > pixmap.GetHeight() || rect.right <= rect.left || rect.bottom <= rect.top)
        return XP_E_GENERIC;
    XpPixmap24NoHandle temp;
    const XpError error = temp.Create(rect.Width(), rect.Height());
    if (error != XP_S_OK)
        return error;
    for (int y = 0; y < rect.Height(); ++y)
        std::memcpy(temp.GetRowAt(y), pixmap.GetRowAt(rect.top + y) + int64_t(rect.left) * 3,
                    size_t(rect.Width()) * 3);
    return TakeBlock(pixmap, temp);
}
