/*
 * Checks how a track's points are stored: in order of arrival, with a point of equal time
 * overwriting the earlier one in place. The tests add points and read them back as a copy, then
 * look at the corners of the covered area and at how often the monitor was told of a change. They
 * also cover times that equal nothing, a null position and a storage without points or monitor.
 */
#include <gtest/gtest.h>

#include <limits>

#include "cartela/CTrackStorage.h"
#include "cartela/IStorageMonitor.h"

namespace
{

using Cartela::Map::LogTrack::CTrackStorage;

struct Monitor : Cartela::Map::LogTrack::IStorageMonitor
{
    void OnStorageChanged() override { ++calls; }
    int calls = 0;
};

TEST(TrackStorageTest, SameTimeReplacesThePointButStillWidensTheCorners)
{
    Monitor monitor;
    CTrackStorage storage(&monitor);
    const GeoPosition a(8340, 2130);
    const GeoPosition b(8350, 2120);
    const GeoPosition moved(8360, 2140);
    storage.AddPoint(1.0, &a, false);
    storage.AddPoint(2.0, &b, false);
    // Only this call passes true as its last argument, which is why the monitor counts one change
    // after three points.
    storage.AddPoint(1.0, &moved, true);

    const std::vector<TrackPoint> points = storage.CopyPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].time, 1.0);
    EXPECT_EQ(points[0].position, moved);
    EXPECT_EQ(points[1].position, b);

    GeoPosition northWest;
    GeoPosition southEast;
    storage.GetCorners(&northWest, &southEast);
    // The replaced position (8340, 2130) still counts: corners only ever grow.
    EXPECT_EQ(northWest, GeoPosition(8340, 2140));
    // North-west pairs the smallest longitude with the largest latitude, and south-east the
    // reverse: 8360 comes from the moved point and 2120 from b.
    EXPECT_EQ(southEast, GeoPosition(8360, 2120));
    EXPECT_EQ(monitor.calls, 1);
}

TEST(TrackStorageTest, KeepsInsertionOrderAndAppendsTimesThatEqualNothing)
{
    CTrackStorage storage(nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double times[] = {5.0, 3.0, nan, nan, 4.0, 3.0, -0.0, 0.0};
    for (double time : times)
    {
        // NaN differs from itself, so this test picks out the NaN times and gives them an ordinary
        // longitude of 99.
        const GeoPosition position(time == time ? time : 99.0, 0.0);
        storage.AddPoint(time, &position, false);
    }
    const std::vector<TrackPoint> points = storage.CopyPoints();
    // 3.0 replaced in place, 0.0 equals -0.0, NaN never equals a stored time.
    ASSERT_EQ(points.size(), 6u);
    // Eight adds leave 5, 3, NaN, NaN, 4 and 0. Places 2 and 3 are not compared, since an equality
    // check on NaN would fail.
    EXPECT_EQ(points[0].time, 5.0);
    EXPECT_EQ(points[1].time, 3.0);
    EXPECT_EQ(points[4].time, 4.0);
    EXPECT_EQ(points[5].time, 0.0);
    // A null position is answered with 1, here with notification asked for and no monitor present.
    EXPECT_EQ(storage.AddPoint(1.0, nullptr, true), 1);
}

TEST(TrackStorageTest, EmptyStorageHasInvalidCorners)
{
    CTrackStorage storage(nullptr);
    GeoPosition northWest(1, 1);
    GeoPosition southEast(1, 1);
    storage.GetCorners(&northWest, &southEast);
    EXPECT_TRUE(storage.IsEmpty());
    EXPECT_FALSE(northWest.IsValid());
    EXPECT_FALSE(southEast.IsValid());
}

} // namespace
