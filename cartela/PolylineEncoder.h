#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cartela/LogTrackInfo.h"
#include "cartela/TrackPoint.h"

namespace Cartela::Map::LogTrack
{

// Turns a track's points into the encoded-polyline texts (points and zoom levels) that the
// map page draws: Douglas-Peucker simplification that keeps, for each interior point it
// keeps, the distance that chooses the coarsest zoom level still showing the point.
class PolylineEncoder
{
public:
    static constexpr int32_t kNumLevels = 18;
    static constexpr int32_t kZoomFactor = 2;
    // Degrees.
    static constexpr double kVerySmall = 0.00001;

    PolylineEncoder();

    // Writes out's encodedPoints, encodedLevels, start and end; nothing for no points.
    void Build(const std::vector<TrackPoint>& points, LogTrackInfo* out) const;

    // 0 for d <= kVerySmall, else the smallest level whose break d reaches.
    int32_t ComputeLevel(double distance) const;
    static void AppendSigned(std::wstring& text, int64_t value);
    static void AppendNumber(std::wstring& text, uint64_t value);

private:
    struct Degrees
    {
        double lat;
        double lng;
    };

    std::vector<double> Simplify(const std::vector<TrackPoint>& points) const;
    static double Distance(const TrackPoint& p0, const TrackPoint& p1, const TrackPoint& p2,
                           double segLength);
    static Degrees ToDegrees(const TrackPoint& point);
    static int64_t ToE5(double degrees);
    static std::wstring EncodePoints(const std::vector<TrackPoint>& points,
                                     const std::vector<double>& dists);
    std::wstring EncodeLevels(const std::vector<double>& dists) const;

    std::array<double, kNumLevels> zoomLevelBreaks_{};
};

} // namespace Cartela::Map::LogTrack
