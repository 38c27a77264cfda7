/*
 * Checks how a list of timed points becomes the two texts of an encoded polyline, one for
 * coordinates and one for zoom levels. Encode turns short latitude and longitude pairs into track
 * points and runs them through Build, and the tests compare the resulting texts exactly. Further
 * tests cover the start and end fields that Build also fills, and the step from a point's distance
 * off the line to its level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cartela/PolylineEncoder.h"

namespace
{

using Cartela::Map::LogTrack::PolylineEncoder;

// Latitude first, as the published format has it; arc-minutes.
struct LatLng
{
    double lat;
    double lng;
};

struct EncodingCase
{
    const char* what;
    std::vector<LatLng> points;
    std::wstring encodedPoints;
    std::wstring encodedLevels;
};

// Swaps each pair into the longitude-first order of GeoPosition and gives the points rising times,
// since Build takes timed points.
LogTrackInfo Encode(const std::vector<LatLng>& points)
{
    std::vector<TrackPoint> track;
    double time = 45000.0;
    for (const LatLng& p : points)
        track.push_back(TrackPoint{time++, GeoPosition(p.lng, p.lat)});
    LogTrackInfo info;
    PolylineEncoder().Build(track, &info);
    return info;
}

// Expected texts worked out by hand from the encoding rules (degrees = arc-minutes / 60,
// E5 values truncated toward zero, 5-bit groups + 63).
TEST(PolylineEncoderTest, EncodesTracksAsTheRulesGive)
{
    // The second point of the second case is 2 degrees east, or 200000 in E5. Doubled to 400000 it
    // splits into the groups 0, 20, 6 and 12, lowest first; all but the last get 32 added, then
    // each gets 63, giving "_seK". Level letters run backwards as 63 + (17 - level): P is level 0,
    // N is level 2 and ? is level 17.
    const EncodingCase cases[] = {
        {"one point is drawn as two equal points", {{2100.5, 8340.25}}, L"aqttE_gloY??", L"PP"},
        {"two points are never simplified", {{0, 0}, {0, 120}}, L"???_seK", L"PP"},
        {"a point within 0.00001 degrees of the line is dropped",
         {{0, 0}, {0.0003, 60}, {0, 120}},
         L"???_seK",
         L"PP"},
        {"a point just beyond it is kept at the finest level",
         {{0, 0}, {0.0007, 60}, {0, 120}},
         L"??A_ibE@_ibE",
         L"P?P"},
        {"a point half a degree off the line gets level 2",
         {{0, 0}, {30, 60}, {0, 120}},
         L"??_t`B_ibE~s`B_ibE",
         L"PNP"},
        {"south of the equator truncates toward zero", {{-0.00024, 0}}, L"????", L"PP"},
        {"the published three-point sample, truncated",
         {{2310, -7212}, {2442, -7257}, {2595.12, -7587.18}},
         L"_p~iF~ps|U_ulLnnqC}lqNvxq`@",
         L"POP"},
    };
    for (const EncodingCase& c : cases)
    {
        const LogTrackInfo info = Encode(c.points);
        EXPECT_EQ(info.encodedPoints, c.encodedPoints) << c.what;
        EXPECT_EQ(info.encodedLevels, c.encodedLevels) << c.what;
    }
}

// Build fills the ends and the encoded texts but leaves id and name alone. An empty track leaves
// the texts empty and the start invalid.
TEST(PolylineEncoderTest, WritesStartAndEndAndLeavesOtherFieldsAlone)
{
    std::vector<TrackPoint> track{{45000.5, GeoPosition(8340, 2130)},
                                  {45000.75, GeoPosition(8350, 2140)}};
    LogTrackInfo info;
    info.id = 0x20000;
    info.name = L"kept";
    PolylineEncoder().Build(track, &info);
    EXPECT_EQ(info.start.time, 45000.5);
    EXPECT_EQ(info.start.Position(), GeoPosition(8340, 2130));
    EXPECT_EQ(info.end.time, 45000.75);
    EXPECT_EQ(info.end.Position(), GeoPosition(8350, 2140));
    EXPECT_EQ(info.id, 0x20000);
    EXPECT_EQ(info.name, L"kept");

    LogTrackInfo untouched;
    PolylineEncoder().Build({}, &untouched);
    EXPECT_TRUE(untouched.encodedPoints.empty());
    EXPECT_FALSE(untouched.start.IsValid());
}

TEST(PolylineEncoderTest, ZoomLevelsFollowTheBreaks)
{
    // Level 0 begins at 1.31072, which is 0.00001 times 2^17, and the cases fit a break that
    // halves per level: 0.5 lies between 0.32768 and 0.65536, so it is level 2. Distances of
    // 0.00001 or less also return 0, so 0 alone does not mean that a point is far off the line.
    const PolylineEncoder encoder;
    const struct
    {
        double distance;
        int32_t level;
    } cases[] = {
        {5.0, 0}, {1.31072, 0}, {1.31, 1}, {0.5, 2}, {0.0000100001, 17}, {0.00001, 0}, {0.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encoder.ComputeLevel(c.distance), c.level) << c.distance;
}

} // namespace
