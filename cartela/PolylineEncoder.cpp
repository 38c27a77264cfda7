/*
 * Simplifies a track and writes it as two parallel texts, one of coordinates and one of zoom
 * levels. Simplify gives the points a distance, where 0 marks an interior point as dropped.
 * EncodePoints and EncodeLevels read that same array and must skip the same points, or levels
 * would be paired with the wrong points. The object's only state is the table of level breaks
 * filled by the constructor, which Build does not change.
 */
#include "cartela/PolylineEncoder.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Cartela::Map::LogTrack
{

PolylineEncoder::PolylineEncoder()
{
    // The breaks halve from level to level: 1.31072 degrees at level 0, 0.65536 at level 1, down
    // to 0.00001 at level 17. ComputeLevel relies on this falling order.
    for (int32_t i = 0; i < kNumLevels; ++i)
        zoomLevelBreaks_[i] = kVerySmall * std::pow(kZoomFactor, kNumLevels - i - 1);
}

void PolylineEncoder::Build(const std::vector<TrackPoint>& source, LogTrackInfo* out) const
{
    if (out == nullptr || source.empty())
        return;
    // A copy, because a point may be added; EncodeLevels writes two end levels, so there must be
    // two points to match.
    std::vector<TrackPoint> points(source);
    // A one-point track is drawn as two equal points.
    if (points.size() == 1)
        points.push_back(points.front());
    const std::vector<double> dists = Simplify(points);
    out->encodedPoints = EncodePoints(points, dists);
    out->encodedLevels = EncodeLevels(dists);
    out->start = TimedGeoPosition(points.front().position, points.front().time);
    out->end = TimedGeoPosition(points.back().position, points.back().time);
}

PolylineEncoder::Degrees PolylineEncoder::ToDegrees(const TrackPoint& point)
{
    return Degrees{point.position.latitude / 60.0, point.position.longitude / 60.0};
}

// Distance in degrees from p0 to the segment p1-p2, on a flat grid. segLength is the squared
// length of the segment, not the length.
double PolylineEncoder::Distance(const TrackPoint& p0, const TrackPoint& p1, const TrackPoint& p2,
                                 double segLength)
{
    const Degrees d0 = ToDegrees(p0);
    const Degrees d1 = ToDegrees(p1);
    const Degrees d2 = ToDegrees(p2);
    // A track that returns to its start gives a segment of length zero, which would make the
    // division below 0 / 0.
    if (p1.position.latitude == p2.position.latitude &&
        p1.position.longitude == p2.position.longitude)
        return std::sqrt((d2.lat - d0.lat) * (d2.lat - d0.lat) +
                         (d2.lng - d0.lng) * (d2.lng - d0.lng));
    // How far along the segment p0 projects, 0 at p1 and 1 at p2; outside that range the nearer
    // end counts. For p0 (3, 1), p1 (0, 0) and p2 (0, 4), u is 4 / 16 = 0.25 and the distance is
    // 3.
    const double u =
        ((d0.lat - d1.lat) * (d2.lat - d1.lat) + (d0.lng - d1.lng) * (d2.lng - d1.lng)) / segLength;
    if (u <= 0)
        return std::sqrt((d0.lat - d1.lat) * (d0.lat - d1.lat) +
                         (d0.lng - d1.lng) * (d0.lng - d1.lng));
    if (u >= 1)
        return std::sqrt((d0.lat - d2.lat) * (d0.lat - d2.lat) +
                         (d0.lng - d2.lng) * (d0.lng - d2.lng));
    const double dLat = d0.lat - d1.lat - u * (d2.lat - d1.lat);
    const double dLng = d0.lng - d1.lng - u * (d2.lng - d1.lng);
    return std::sqrt(dLat * dLat + dLng * dLng);
}

// Iterative, with an explicit stack, so a day-long log cannot exhaust the call stack.
std::vector<double> PolylineEncoder::Simplify(const std::vector<TrackPoint>& points) const
{
    const size_t n = points.size();
    std::vector<double> dists(n, 0.0);
    if (n <= 2)
        return dists;
    std::vector<std::pair<size_t, size_t>> stack;
    stack.emplace_back(0, n - 1);
    while (!stack.empty())
    {
        // Copied, not referenced, since pop_back destroys the entry.
        const auto [first, last] = stack.back();
        stack.pop_back();
        const Degrees a = ToDegrees(points[first]);
        const Degrees b = ToDegrees(points[last]);
        const double segLength =
            (b.lat - a.lat) * (b.lat - a.lat) + (b.lng - a.lng) * (b.lng - a.lng);
        double maxDist = 0;
        size_t maxLoc = 0;
        for (size_t i = first + 1; i < last; ++i)
        {
            const double d = Distance(points[i], points[first], points[last], segLength);
            if (d > maxDist)
            {
                maxDist = d;
                maxLoc = i;
            }
        }
        // Being above the limit also proves that maxLoc was set. Both halves are shorter than the
        // range, so the work ends; a range without interior points leaves maxDist at 0 and is not
        // split.
        if (maxDist > kVerySmall)
        {
            dists[maxLoc] = maxDist;
            stack.emplace_back(first, maxLoc);
            stack.emplace_back(maxLoc, last);
        }
    }
    return dists;
}

// Truncation toward zero, as the page's decoder expects. Values a real position cannot
// have (the library does not vet what callers store) are pinned instead of overflowing.
int64_t PolylineEncoder::ToE5(double degrees)
{
    const double scaled = degrees * 100000.0;
    // Tested first: NaN would pass both comparisons below and reach a cast whose result is
    // undefined.
    if (std::isnan(scaled))
        return 0;
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int32_t>::max());
    if (scaled >= kLimit)
        return std::numeric_limits<int32_t>::max();
    if (scaled <= -kLimit)
        return -std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(scaled);
}

std::wstring PolylineEncoder::EncodePoints(const std::vector<TrackPoint>& points,
                                           const std::vector<double>& dists)
{
    std::wstring text;
    int64_t prevLat = 0;
    int64_t prevLng = 0;
    const size_t last = points.size() - 1;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // The ends keep distance 0 from Simplify, so they are let through by index.
        if (dists[i] == 0 && i != 0 && i != last)
            continue;
        const Degrees d = ToDegrees(points[i]);
        const int64_t latE5 = ToE5(d.lat);
        const int64_t lngE5 = ToE5(d.lng);
        // Differences are taken between truncated values, and only from the last point written, so
        // rounding errors do not add up. They can reach twice the 32-bit limit, hence int64_t.
        AppendSigned(text, latE5 - prevLat);
        AppendSigned(text, lngE5 - prevLng);
        prevLat = latE5;
        prevLng = lngE5;
    }
    return text;
}

std::wstring PolylineEncoder::EncodeLevels(const std::vector<double>& dists) const
{
    std::wstring text;
    // The end points are always drawn, at the coarsest level.
    AppendNumber(text, kNumLevels - 1);
    for (size_t i = 1; i + 1 < dists.size(); ++i)
    {
        // The level is turned round: 0.5 is below 1.31072 and 0.65536 but not 0.32768, so
        // ComputeLevel gives 2 and 15 is written.
        if (dists[i] != 0)
            AppendNumber(text, static_cast<uint64_t>(kNumLevels - ComputeLevel(dists[i]) - 1));
    }
    AppendNumber(text, kNumLevels - 1);
    return text;
}

int32_t PolylineEncoder::ComputeLevel(double distance) const
{
    // Written as a negation so that NaN also gives 0.
    if (!(distance > kVerySmall))
        return 0;
    int32_t level = 0;
    while (level < kNumLevels - 1 && distance < zoomLevelBreaks_[level])
        ++level;
    return level;
}

void PolylineEncoder::AppendSigned(std::wstring& text, int64_t value)
{
    // The sign moves to the lowest bit, so small negative numbers stay short: 5 becomes 10 and -5
    // becomes 9. Shifting is done unsigned to be well defined for negative values.
    uint64_t shifted = static_cast<uint64_t>(value) << 1;
    if (value < 0)
        shifted = ~shifted;
    AppendNumber(text, shifted);
}

void PolylineEncoder::AppendNumber(std::wstring& text, uint64_t value)
{
    // Five bits at a time, lowest first, with 0x20 marking that more follow; adding 63 makes the
    // result printable. 174 gives 14 with the mark, 'm', then 5, 'D'. Zero gives "?". A backslash
    // can occur (29 + 63 = 92), which PageScript::JsonString escapes.
    while (value >= 32)
    {
        text.push_back(static_cast<wchar_t>((0x20 | (value & 31)) + 63));
        value >>= 5;
    }
    text.push_back(static_cast<wchar_t>(value + 63));
}

} // namespace Cartela::Map::LogTrack
