/*
 * Checks how a logged position becomes GPS photo tags. One route goes straight from the point into
 * an XpGPSInfo record; the other goes through the signed degrees and texts of GpsTagValues and
 * from there into a record. Tests that need a point start from ExactSouthPoint, change a field or
 * two, convert it and read the tags back through Get3 and RefOf. Besides the numbers themselves,
 * the tests pin down which tags stay unset, because a tag written without a real value behind it
 * would be taken for a measurement. Each test builds its own objects, so order does not matter.
 */
#include <gtest/gtest.h>

#include "media/XpGPSInfo.h"
#include "model/ContentGpsConvert.h"
#include "model/GPSLogPoint.h"

namespace
{

// Coordinates are minutes of arc without a sign, and the hemisphere sits in a separate flag.
// Latitude 2130.5 is 35 * 60 + 30.5, so 35 degrees, 30 minutes and 30 seconds, and south = 1 makes
// it southern.
GPSLogPoint ExactSouthPoint()
{
    GPSLogPoint point;
    point.kind = GPSLogPoint::kExact;
    point.position.south = 1;
    point.position.latitude = 2130.5;
    point.position.west = 0;
    point.position.longitude = 8364.25; // 139 24 15 E
    // The clock time is passed on as part of a count of days, so 07:08:09 has to come back from a
    // floating-point value without slipping to 8 seconds.
    point.position.time = XpDateTime(2024, 5, 6, 7, 8, 9).GetDays();
    point.position.status = 1;
    point.fixMode = GPSLogPoint::kFix3D;
    point.altitude = -12.34;
    point.dop = 1.25;
    point.speed = 3.46f;
    point.course = 123.456f;
    point.differential = 1;
    point.satellites = L"08,01,40,083,46";
    return point;
}

// Three fractions in the order Get returns them: numerators at the even indexes, denominators at
// the odd ones. For a coordinate, v[0], v[2] and v[4] are degrees, minutes and seconds.
struct Rational3
{
    uint32_t v[6] = {};
};

// Uses EXPECT because ASSERT can only be used in functions that return void. An unset element
// therefore fails here and the caller carries on with the values in r.
Rational3 Get3(const XpGPSRational3& element)
{
    Rational3 r;
    EXPECT_TRUE(element.Get(&r.v[0], &r.v[1], &r.v[2], &r.v[3], &r.v[4], &r.v[5]));
    return r;
}

// An unset reference gives 0xFFFF, which differs from every letter and from the 0 or 1 of an
// altitude reference, so a missing tag cannot pass for a written one.
uint16_t RefOf(const XpGPSRef& ref)
{
    uint16_t value = 0;
    return ref.Get(&value) ? value : 0xFFFF;
}

} // namespace

TEST(ContentGpsConvert, ExactPointGivesFullRecord)
{
    XpGPSInfo info;
    FillGpsInfoFromPoint(ExactSouthPoint(), false, &info);

    EXPECT_EQ(RefOf(info.GPSLatitudeRef), 'S');
    const Rational3 lat = Get3(info.GPSLatitude);
    EXPECT_EQ(lat.v[0], 35u);
    EXPECT_EQ(lat.v[2], 30u);
    // The half minute left over from 30.5 is 30 seconds, stored as 30000/1000.
    EXPECT_EQ(lat.v[4], 30000u);
    EXPECT_EQ(lat.v[5], 1000u);
    EXPECT_EQ(RefOf(info.GPSLongitudeRef), 'E');
    const Rational3 lon = Get3(info.GPSLongitude);
    EXPECT_EQ(lon.v[0], 139u);
    EXPECT_EQ(lon.v[2], 24u);
    EXPECT_EQ(lon.v[4], 15000u);

    uint8_t version[4] = {};
    ASSERT_TRUE(info.GPSVersionID.Get(version));
    EXPECT_EQ(version[0], 2);
    EXPECT_EQ(version[1], 2);
    XpString datum;
    ASSERT_TRUE(info.GPSMapDatum.Get(&datum));
    EXPECT_EQ(datum, XpString(L"WGS-84"));
    XpString date;
    ASSERT_TRUE(info.GPSDateStamp.Get(&date));
    EXPECT_EQ(date, XpString(L"2024:05:06"));
    const Rational3 time = Get3(info.GPSTimeStamp);
    EXPECT_EQ(time.v[0], 7u);
    EXPECT_EQ(time.v[2], 8u);
    EXPECT_EQ(time.v[4], 9u);
    EXPECT_EQ(RefOf(info.GPSStatus), 'A');
    EXPECT_EQ(RefOf(info.GPSMeasureMode), '3');
    // Rational tags are unsigned, so the minus sign of -12.34 moves into this reference and the
    // altitude keeps only its size, 123/10.
    EXPECT_EQ(RefOf(info.GPSAltitudeRef), 1);
    // The pair is reused for several tags. ASSERT on each Get ends the test at an unset tag, so
    // the numbers of the tag before are never compared in its place.
    uint32_t n = 0, d = 0;
    ASSERT_TRUE(info.GPSAltitude.Get(&n, &d));
    EXPECT_EQ(n, 123u);
    EXPECT_EQ(d, 10u);
    ASSERT_TRUE(info.GPSDOP.Get(&n, &d));
    EXPECT_EQ(n, 13u); // 1.25 rounds up at the tenth
    ASSERT_TRUE(info.GPSSpeed.Get(&n, &d));
    // 3.46 is 34.6 tenths, which rounds to 35.
    EXPECT_EQ(n, 35u);
    EXPECT_EQ(RefOf(info.GPSSpeedRef), 'K');
    ASSERT_TRUE(info.GPSTrack.Get(&n, &d));
    // The course keeps hundredths where speed and altitude keep tenths: 123.456 is 12345.6
    // hundredths and rounds to 12346.
    EXPECT_EQ(n, 12346u);
    EXPECT_EQ(d, 100u);
    EXPECT_EQ(RefOf(info.GPSTrackRef), 'T');
    uint16_t differential = 0;
    ASSERT_TRUE(info.GPSDifferential.Get(&differential));
    EXPECT_EQ(differential, 1);
    XpString satellites;
    ASSERT_TRUE(info.GPSSatellites.Get(&satellites));
    EXPECT_EQ(satellites, XpString(L"08,01,40,083,46"));
}

// Seconds are written in thousandths, rounded half up: neither cut nor left to the
// rational's own rounding.
TEST(ContentGpsConvert, SecondsAreRoundedToThousandthsHalfUp)
{
    // 12.34549 catches rounding done twice: going through 12.3455 first would end at 12346 instead
    // of 12345. 12.34551 catches cutting, which would leave 12345. 59.9994 stays at 59999 and must
    // not carry into the minutes.
    const struct
    {
        double seconds; // within 1 deg 15 min
        uint32_t milli;
    } cases[] = {{12.3454, 12345}, {12.34549, 12345}, {12.34551, 12346}, {12.3456, 12346},
                 {0.0004, 0},      {0.0006, 1},       {59.9994, 59999}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        GPSLogPoint point = ExactSouthPoint();
        // 75 minutes of arc are 1 degree 15 minutes, so only the added seconds differ from case to
        // case.
        point.position.latitude = 75.0 + c.seconds / 60.0;
        point.position.longitude = 75.0 + c.seconds / 60.0;
        XpGPSInfo info;
        FillGpsInfoFromPoint(point, false, &info);
        for (const Rational3& r : {Get3(info.GPSLatitude), Get3(info.GPSLongitude)})
        {
            EXPECT_EQ(1u, r.v[0]);
            EXPECT_EQ(15u, r.v[2]);
            EXPECT_EQ(c.milli, r.v[4]);
            EXPECT_EQ(1000u, r.v[5]);
        }
    }
}

TEST(ContentGpsConvert, WhatEachPointKindWrites)
{
    // The last three members are the expected outcome: whether the version group, the measures and
    // the altitude are written.
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t fixMode;
        bool byHand;
        bool version, measure, altitude;
    };
    // Each step towards an exact 3D point adds a group of tags. Setting the position by hand takes
    // away the altitude alone; the measure mode and the speed stay.
    const Case cases[] = {
        {"read point: position only", GPSLogPoint::kRead, GPSLogPoint::kFix3D, false, false, false,
         false},
        {"derived point: no measures", GPSLogPoint::kDerived, GPSLogPoint::kFix3D, false, true,
         false, false},
        {"exact 3D point", GPSLogPoint::kExact, GPSLogPoint::kFix3D, false, true, true, true},
        {"exact 3D point set by hand", GPSLogPoint::kExact, GPSLogPoint::kFix3D, true, true, true,
         false},
        {"exact 2D point", GPSLogPoint::kExact, GPSLogPoint::kFix2D, false, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GPSLogPoint point = ExactSouthPoint();
        point.kind = c.kind;
        point.fixMode = c.fixMode;
        XpGPSInfo info;
        FillGpsInfoFromPoint(point, c.byHand, &info);
        EXPECT_TRUE(info.GPSLatitude.IsSet());
        EXPECT_TRUE(info.GPSLongitude.IsSet());
        // The datum, the time and the status stand or fall with the version, so one expectation
        // covers all four.
        EXPECT_EQ(info.GPSVersionID.IsSet(), c.version);
        EXPECT_EQ(info.GPSMapDatum.IsSet(), c.version);
        EXPECT_EQ(info.GPSTimeStamp.IsSet(), c.version);
        EXPECT_EQ(info.GPSStatus.IsSet(), c.version);
        EXPECT_EQ(info.GPSMeasureMode.IsSet(), c.measure);
        EXPECT_EQ(info.GPSSpeed.IsSet(), c.measure);
        EXPECT_EQ(info.GPSAltitude.IsSet(), c.altitude);
    }
}

TEST(ContentGpsConvert, PointToDocumentValuesInDegrees)
{
    GpsTagValues values;
    PointToGpsTagValues(ExactSouthPoint(), false, &values);
    // Here the hemisphere becomes the sign: 2130.5 / 60 is 35.508333, negative for south.
    EXPECT_NEAR(values.latitude, -35.508333, 1e-6);
    EXPECT_NEAR(values.longitude, 139.404167, 1e-6);
    EXPECT_DOUBLE_EQ(values.altitude, -12.34);
    EXPECT_EQ(values.status, XpString(L"A"));
    EXPECT_EQ(values.mapDatum, XpString(L"WGS-84"));
    EXPECT_EQ(values.measureMode, XpString(L"3"));
    EXPECT_EQ(values.differential, 1);
    EXPECT_TRUE(values.timeStamp.IsValid());

    GpsTagValues byHand;
    PointToGpsTagValues(ExactSouthPoint(), true, &byHand);
    // The altitude of a point set by hand is replaced by the unset marker rather than by 0, which
    // would read as sea level.
    EXPECT_EQ(byHand.altitude, GpsTagValues::kUnsetAltitude);

    GPSLogPoint read = ExactSouthPoint();
    read.kind = GPSLogPoint::kRead;
    GpsTagValues onlyPosition;
    PointToGpsTagValues(read, false, &onlyPosition);
    EXPECT_TRUE(onlyPosition.mapDatum.IsEmpty());
    EXPECT_EQ(onlyPosition.speed, GpsTagValues::kUnsetMeasure);
}

TEST(ContentGpsConvert, DocumentValuesToRecord)
{
    // Only the longitude is given, so every other value keeps its default and shows what a nearly
    // empty document writes.
    GpsTagValues westOnly;
    westOnly.longitude = -0.5;
    XpGPSInfo info;
    GpsTagValuesToGpsInfo(westOnly, &info);
    EXPECT_EQ(RefOf(info.GPSLongitudeRef), 'W');
    const Rational3 lon = Get3(info.GPSLongitude);
    // Half a degree west is 0 degrees 30 minutes. With 0 whole degrees the sign could easily get
    // lost, so the reference letter has to come from the signed value.
    EXPECT_EQ(lon.v[0], 0u);
    EXPECT_EQ(lon.v[2], 30u);
    EXPECT_FALSE(info.GPSLatitude.IsSet());
    EXPECT_FALSE(info.GPSVersionID.IsSet());
    // The datum is expected even though the version is not, unlike in the direct route, where the
    // two go together.
    EXPECT_TRUE(info.GPSMapDatum.IsSet());
    EXPECT_FALSE(info.GPSAltitude.IsSet());
    EXPECT_FALSE(info.GPSSpeed.IsSet());
    EXPECT_FALSE(info.GPSStatus.IsSet());

    // Takes the point through both conversions, so signs and texts must turn back into the
    // reference letters the direct route writes.
    GpsTagValues full;
    PointToGpsTagValues(ExactSouthPoint(), false, &full);
    XpGPSInfo back;
    GpsTagValuesToGpsInfo(full, &back);
    EXPECT_EQ(RefOf(back.GPSLatitudeRef), 'S');
    EXPECT_TRUE(back.GPSVersionID.IsSet());
    EXPECT_EQ(RefOf(back.GPSMeasureMode), '3');
    EXPECT_EQ(RefOf(back.GPSAltitudeRef), 1);
    EXPECT_EQ(RefOf(back.GPSStatus), 'A');
    EXPECT_TRUE(back.GPSTimeStamp.IsSet());
}

TEST(ContentGpsConvert, ThreeDimensionalFixWithoutAltitudeGainsNone)
{
    // A position set by hand is stored with measure mode "3" but without altitude; the
    // "unset" marker must not come back as an altitude of 99999.9 km.
    GpsTagValues values;
    PointToGpsTagValues(ExactSouthPoint(), true, &values);
    XpGPSInfo info;
    GpsTagValuesToGpsInfo(values, &info);
    // The mode alone cannot decide whether an altitude is written: it says "3" here while the
    // altitude holds the marker.
    EXPECT_EQ(RefOf(info.GPSMeasureMode), '3');
    EXPECT_FALSE(info.GPSAltitude.IsSet());
}

TEST(ContentGpsConvert, HostileDocumentNumbersStayDefined)
{
    // Converting a double that is NaN or out of range to an integer is undefined in C++, so limits
    // have to be applied before the cast. The position values only need to pass through the
    // conversion; the results checked are the speed, raised to 0, and the track, held at the
    // largest 32-bit value.
    GpsTagValues values;
    values.latitude = -1e300;
    values.longitude = std::numeric_limits<double>::quiet_NaN();
    values.speed = -5.0;
    values.track = 1e30;
    XpGPSInfo info;
    GpsTagValuesToGpsInfo(values, &info);
    // Starts at 1 so that the 0 expected for the speed must have been written by Get.
    uint32_t n = 1, d = 0;
    ASSERT_TRUE(info.GPSSpeed.Get(&n, &d));
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(info.GPSTrack.Get(&n, &d));
    EXPECT_EQ(n, 0xFFFFFFFFu);
}
