/*
 * Pins down which positions count as valid, what an unset position looks like and how exactly two
 * positions are compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cartela/GeoPosition.h"
#include "cartela/MarkerCreateInfo.h"

namespace
{

struct ValidityCase
{
    double longitude;
    double latitude;
    bool valid;
};

TEST(GeoPositionTest, ValidityFollowsInclusiveBounds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The bounds themselves are valid and the smallest step beyond is not. NaN needs cases of its
    // own because it compares false with every number, so a test for "outside the range" would let
    // it through.
    const ValidityCase cases[] = {
        {10800.0, 5400.0, true},  {-10800.0, -5400.0, true}, {10800.0, -5400.0, true},
        {0.0, 0.0, true},         {10800.0001, 0.0, false},  {0.0, -5400.0001, false},
        {10801.0, 5401.0, false}, {nan, 0.0, false},         {0.0, nan, false},
    };
    for (const ValidityCase& c : cases)
        EXPECT_EQ(GeoPosition(c.longitude, c.latitude).IsValid(), c.valid)
            << c.longitude << ", " << c.latitude;
}

TEST(GeoPositionTest, DefaultAndResetGiveTheInvalidMarker)
{
    GeoPosition position;
    EXPECT_FALSE(position.IsValid());
    // Both values lie one past their bound, so no valid position can equal the unset one.
    EXPECT_EQ(position.longitude, 10801.0);
    EXPECT_EQ(position.latitude, 5401.0);

    GeoPosition moved(100.0, 200.0);
    moved.flag1 = 1;
    moved.SetInvalid();
    EXPECT_EQ(moved, GeoPosition());
    EXPECT_EQ(moved.flag1, 0);
}

TEST(GeoPositionTest, EqualityIsExactAndIncludesTheFlags)
{
    const GeoPosition a(8340.25, 2100.5);
    GeoPosition b = a;
    EXPECT_EQ(a, b);
    b.flag2 = 1;
    EXPECT_NE(a, b);
    // nextafter gives the closest larger double, so even the smallest possible difference counts.
    EXPECT_NE(a, GeoPosition(8340.25, std::nextafter(2100.5, 3000.0)));
}

TEST(GeoPositionTest, MarkerCreateInfoStartsWithAnInvalidFilePosition)
{
    const MarkerCreateInfo info;
    EXPECT_EQ(info.id, 0);
    EXPECT_EQ(info.positionKind, 0);
    EXPECT_FALSE(info.filePosition.IsValid());
    EXPECT_EQ(info.filePosition.time, 0.0);
}

} // namespace
