/*
 * Checks how a capture time in local time is placed on a GPS log whose times are in UTC, and how
 * one log is chosen from several. Times are day numbers, so seconds and minutes become fractions
 * of a day, and a log's bias in minutes links the two clocks: UTC is local time plus bias. The
 * position tests go through Locate and the log tests through Choose, helpers that run a fresh
 * strategy without a monitor and check that it reports no cancellation. Both cancellation tests
 * call the strategy directly with a monitor that cancels at once. Outputs are preset to values a
 * successful run would replace, so an untouched output can be told from a written one.
 */
#include <gtest/gtest.h>

#include "foundation/XpDateTime.h"
#include "model/CMachingStrategy.h"
#include "model/ILogContent.h"
#include "model/IMatchingMonitor.h"

namespace
{

constexpr double kSecond = 1.0 / 86400.0;

// Gives no hint of the clock it stands for: log points and headers use it as UTC, capture times as
// local time. The two agree where the bias is 0.
double At(int day, int hour, int minute, int second)
{
    return XpDateTime(2008, 3, day, hour, minute, second).GetDays();
}

// Splits signed minutes of arc into a magnitude and a hemisphere flag, so -10790 becomes longitude
// 10790 with west 1. The altitude of 100 marks a point copied whole from the log, since derived
// points keep the caller's altitude.
GPSLogPoint PointAt(double time, double signedLongitude, double signedLatitude)
{
    GPSLogPoint point;
    point.position.time = time;
    point.position.west = signedLongitude < 0 ? 1 : 0;
    point.position.longitude = signedLongitude < 0 ? -signedLongitude : signedLongitude;
    point.position.south = signedLatitude < 0 ? 1 : 0;
    point.position.latitude = signedLatitude < 0 ? -signedLatitude : signedLatitude;
    point.altitude = 100.0;
    return point;
}

// Both polling calls ask for cancellation, so the tests hold whichever of them the strategy uses
// first.
class CancellingMonitor : public IMatchingMonitor
{
public:
    void IsCancelled(bool* cancelled) override { *cancelled = true; }
    void OnMatchingEnd(int) override {}
    void ReportProgress(int, bool* cancelled) override { *cancelled = true; }
};

struct Located
{
    int status = -1;
    GPSLogPoint point;
};

Located Locate(const std::vector<GPSLogPoint>& points, int bias, double captureTime)
{
    CMachingStrategy strategy;
    Located result;
    result.point.altitude = -1.0; // derived points leave it alone
    // Starts as true so that the check below proves the strategy itself cleared it.
    bool cancelled = true;
    strategy.LocatePosition(points, bias, captureTime, &result.point, &result.status, nullptr,
                            &cancelled);
    // EXPECT is needed here because the ASSERT macros return without a value and so don't compile
    // in a function that returns one.
    EXPECT_FALSE(cancelled);
    return result;
}

// A log in UTC+9 (bias -540): first point 01:00:00 UTC (10:00:00 local), a point ten
// seconds later, last point 02:00:00 UTC (11:00:00 local).
class WindowTest : public testing::Test
{
protected:
    static constexpr int kBias = -540;
    // Longitude grows by 10 minutes of arc in the first 10 seconds, so an expected 8005 reads
    // directly as five seconds after the first point.
    const std::vector<GPSLogPoint> points{PointAt(At(5, 1, 0, 0), 8000, 2000),
                                          PointAt(At(5, 1, 0, 10), 8010, 2010),
                                          PointAt(At(5, 2, 0, 0), 8100, 2100)};
};

struct WindowCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold nothing but letters,
    // digits and underscores.
    const char* name;
    double localTime;
    int status;
    double expectedLongitude; // of the written point; unused for status 4
    int kind;
};

// WindowTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class WindowCaseTest : public WindowTest, public testing::WithParamInterface<WindowCase>
{
};

TEST_P(WindowCaseTest, StatusPointAndKind)
{
    const WindowCase& c = GetParam();
    const Located found = Locate(points, kBias, c.localTime);
    EXPECT_EQ(found.status, c.status);
    if (c.status == kMatchNone)
    {
        EXPECT_EQ(found.point.altitude, -1.0); // nothing written
        return;
    }
    EXPECT_EQ(found.point.kind, c.kind);
    EXPECT_NEAR(found.point.position.longitude, c.expectedLongitude, 1e-9);
}

// The window reaches 12 h 5 min before the first point and 13 h 5 min after the last, both ends
// included: 10:00:00 on the 5th goes back to 21:55:00 on the 4th, and 11:00:00 goes on to 00:05:00
// on the 6th. Differences are rounded to whole seconds before they are compared, so 0.4 s outside
// the early limit still matches and 0.6 s outside does not.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowCaseTest,
    testing::Values(
        WindowCase{"AtFirstPoint", At(5, 10, 0, 0), kMatchExact, 8000, GPSLogPoint::kExact},
        WindowCase{"OneSecondBefore", At(5, 9, 59, 59), kMatchBeforeLog, 8000,
                   GPSLogPoint::kDerived},
        WindowCase{"WindowBeforeOpens", At(4, 21, 55, 0), kMatchBeforeLog, 8000,
                   GPSLogPoint::kDerived},
        WindowCase{"JustOutsideBefore", At(4, 21, 54, 59), kMatchNone, 0, 0},
        WindowCase{"HalfSecondRoundsIntoWindow", At(4, 21, 55, 0) - 0.4 * kSecond, kMatchBeforeLog,
                   8000, GPSLogPoint::kDerived},
        WindowCase{"HalfSecondRoundsOutOfWindow", At(4, 21, 55, 0) - 0.6 * kSecond, kMatchNone, 0,
                   0},
        WindowCase{"AtLastPoint", At(5, 11, 0, 0), kMatchExact, 8100, GPSLogPoint::kExact},
        WindowCase{"OneSecondAfter", At(5, 11, 0, 1), kMatchAfterLog, 8100, GPSLogPoint::kDerived},
        WindowCase{"WindowAfterCloses", At(6, 0, 5, 0), kMatchAfterLog, 8100,
                   GPSLogPoint::kDerived},
        WindowCase{"JustOutsideAfter", At(6, 0, 5, 1), kMatchNone, 0, 0},
        WindowCase{"PointFourTenthsLate", At(5, 10, 0, 0) + 0.4 * kSecond, kMatchExact, 8000,
                   GPSLogPoint::kExact},
        WindowCase{"PointFourTenthsEarly", At(5, 10, 0, 10) - 0.4 * kSecond, kMatchExact, 8010,
                   GPSLogPoint::kExact},
        // 0.6 s rounds to one second after the point: between it and the next, weighted 1 : 9.
        WindowCase{"PointSixTenthsLate", At(5, 10, 0, 0) + 0.6 * kSecond, kMatchBetween, 8001,
                   GPSLogPoint::kDerived},
        WindowCase{"Between", At(5, 10, 0, 5), kMatchBetween, 8005, GPSLogPoint::kDerived}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, DerivedPointsCarryOnlyTimeAndPosition)
{
    // Halfway between the first two points, so latitude is the mean of 2000 and 2010.
    const Located between = Locate(points, kBias, At(5, 10, 0, 5));
    ASSERT_EQ(between.status, kMatchBetween);
    EXPECT_DOUBLE_EQ(between.point.position.time, At(5, 1, 0, 5)); // the capture time in UTC
    EXPECT_NEAR(between.point.position.latitude, 2005, 1e-9);
    EXPECT_EQ(between.point.altitude, -1.0);

    // 0.3 s rounds to no difference, which makes this an exact match; the result then takes the
    // log's own time, not the capture time 0.3 s later.
    const Located exact = Locate(points, kBias, At(5, 10, 0, 10) + 0.3 * kSecond);
    ASSERT_EQ(exact.status, kMatchExact);
    EXPECT_EQ(exact.point.position.time, points[1].position.time); // the logged time
    EXPECT_EQ(exact.point.altitude, 100.0);                        // a copy of the point
}

// A single point is both the first and the last of its log, so the times before and after it use
// the two windows and nothing is ever interpolated. An empty log must give kMatchNone, not a
// failed access to its first point.
TEST(LocatePositionTest, SinglePointAndNoPoints)
{
    const std::vector<GPSLogPoint> one{PointAt(At(5, 12, 0, 0), 10, 20)};
    EXPECT_EQ(Locate(one, 0, At(5, 11, 0, 0)).status, kMatchBeforeLog);
    EXPECT_EQ(Locate(one, 0, At(5, 12, 0, 0)).status, kMatchExact);
    EXPECT_EQ(Locate(one, 0, At(5, 13, 0, 0)).status, kMatchAfterLog);
    EXPECT_EQ(Locate({}, 0, At(5, 12, 0, 0)).status, kMatchNone);
}

// A at 179 deg 50 min E, B at 179 deg 50 min W, four seconds apart.
struct AntimeridianCase
{
    int secondsAfterA;
    double longitude;
    int west;
};

class AntimeridianTest : public testing::TestWithParam<AntimeridianCase>
{
};

// Going east, B lies at 10810, 20 minutes of arc beyond A, so each second adds 5. Averaging the
// signed values instead would put the midpoint at longitude 0, on the other side of the earth.
TEST_P(AntimeridianTest, InterpolatesTheShortWay)
{
    const AntimeridianCase& c = GetParam();
    const std::vector<GPSLogPoint> points{PointAt(At(5, 12, 0, 0), 10790, 100),
                                          PointAt(At(5, 12, 0, 4), -10790, 100)};
    const Located found = Locate(points, 0, At(5, 12, 0, c.secondsAfterA));
    ASSERT_EQ(found.status, kMatchBetween);
    EXPECT_NEAR(found.point.position.longitude, c.longitude, 1e-9);
    EXPECT_EQ(found.point.position.west, c.west);
}

// Three seconds give 10805 east, which is folded back to 21600 - 10805 = 10795 west. Exactly 10800
// stays on the east side.
INSTANTIATE_TEST_SUITE_P(Crossing, AntimeridianTest,
                         testing::Values(AntimeridianCase{1, 10795, 0},
                                         AntimeridianCase{2, 10800, 0},
                                         AntimeridianCase{3, 10795, 1}));

// A change of sign alone must not set off the antimeridian handling: -100 to 300 is a short way
// through 0. A quarter of the way gives -100 + 400 / 4 = 0 and -30 + 40 / 4 = -20.
TEST(LocatePositionTest, NearGreenwichNoShift)
{
    const std::vector<GPSLogPoint> points{PointAt(At(5, 12, 0, 0), -100, -30),
                                          PointAt(At(5, 12, 0, 4), 300, 10)};
    const Located found = Locate(points, 0, At(5, 12, 0, 1));
    ASSERT_EQ(found.status, kMatchBetween);
    // Compared as a signed value because a tiny rounding error around zero could set either
    // hemisphere flag.
    EXPECT_NEAR(found.point.position.SignedLongitude(), 0.0, 1e-9);
    EXPECT_NEAR(found.point.position.SignedLatitude(), -20.0, 1e-9);
    EXPECT_EQ(found.point.position.south, 1);
}

TEST(LocatePositionTest, PoleRuleZeroesLongitude)
{
    // 0.0005 minutes short of the pole at 5400. The rule's limit lies above 5399.999, used further
    // down, and no higher than this value.
    const double nearPole = 5399.9995;
    const std::vector<GPSLogPoint> north{PointAt(At(5, 12, 0, 0), 1000, nearPole),
                                         PointAt(At(5, 12, 0, 2), 2000, nearPole)};
    Located found = Locate(north, 0, At(5, 12, 0, 1));
    ASSERT_EQ(found.status, kMatchBetween);
    EXPECT_EQ(found.point.position.longitude, 0.0);

    // An exact match is zeroed too, although it is otherwise a copy of the logged point.
    found = Locate(north, 0, At(5, 12, 0, 2));
    ASSERT_EQ(found.status, kMatchExact);
    EXPECT_EQ(found.point.position.longitude, 0.0);
    EXPECT_EQ(north[1].position.longitude, 2000); // the log keeps its point

    // The rule looks at the size of the latitude, so the south pole counts as well and the south
    // flag survives.
    const std::vector<GPSLogPoint> south{PointAt(At(5, 12, 0, 0), 1000, -5400),
                                         PointAt(At(5, 12, 0, 2), 2000, -5400)};
    found = Locate(south, 0, At(5, 12, 0, 1));
    EXPECT_EQ(found.point.position.longitude, 0.0);
    EXPECT_EQ(found.point.position.south, 1);

    // Just below the rule's latitude the longitude stays.
    const std::vector<GPSLogPoint> below{PointAt(At(5, 12, 0, 0), 1000, 5399.999),
                                         PointAt(At(5, 12, 0, 2), 2000, 5399.999)};
    EXPECT_NEAR(Locate(below, 0, At(5, 12, 0, 1)).point.position.longitude, 1500, 1e-9);
}

// The capture time hits the one point exactly, so a run that ignored the cancellation would
// overwrite both the status and the altitude.
TEST(LocatePositionTest, CancelLeavesOutputsAlone)
{
    const std::vector<GPSLogPoint> points{PointAt(At(5, 12, 0, 0), 10, 20)};
    CMachingStrategy strategy;
    CancellingMonitor monitor;
    GPSLogPoint point;
    point.altitude = -1.0;
    int status = -1;
    bool cancelled = false;
    strategy.LocatePosition(points, 0, At(5, 12, 0, 0), &point, &status, &monitor, &cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(point.altitude, -1.0);
}

// A log as ChooseLog sees it: only its header.
class HeaderOnlyLog : public ILogContent
{
public:
    // Start and end are UTC; the bias in minutes is what lets ChooseLog compare them with a local
    // capture time.
    HeaderOnlyLog(double utcStart, double utcEnd, int bias)
    {
        header_.startTime = utcStart;
        header_.endTime = utcEnd;
        header_.bias = bias;
    }
    // Points into this object, so the header lives no longer than the log that hands it out.
    LogHeader* GetHeader() override { return &header_; }
    int LocatePosition(double, GPSLogPoint*, int*, IMatchingMonitor*, bool*) override { return 0; }
    int GetId() override { return -1; }
    bool HasMatchedContents() override { return false; }
    int GetFormatVersion() override { return 0; }
    int LoadPoints(std::vector<GPSLogPoint>*) override { return 0; }

private:
    LogHeader header_;
};

// The logs stay the caller's; the result is one of the pointers passed in, or null for an empty
// list.
ILogContent* Choose(const std::vector<ILogContent*>& logs, double captureTime)
{
    CMachingStrategy strategy;
    bool cancelled = true;
    ILogContent* chosen = strategy.ChooseLog(logs, captureTime, nullptr, &cancelled);
    EXPECT_FALSE(cancelled);
    return chosen;
}

// -540 of 1440 minutes is -0.375 of a day, which moves both logs nine hours later in local time.
TEST(ChooseLogTest, BiasIsAFractionOfADay)
{
    // Both in UTC+9. In local time A runs 09:00-10:00 and B 18:00-19:00; a bias divided
    // as integers would leave them at 00:00-01:00 and 09:00-10:00 and pick B.
    HeaderOnlyLog a(At(5, 0, 0, 0), At(5, 1, 0, 0), -540);
    HeaderOnlyLog b(At(5, 9, 0, 0), At(5, 10, 0, 0), -540);
    EXPECT_EQ(Choose({&a, &b}, At(5, 9, 30, 0)), &a);
    EXPECT_EQ(Choose({&a, &b}, At(5, 18, 30, 0)), &b);
}

TEST(ChooseLogTest, NearestEndAndTies)
{
    HeaderOnlyLog a(At(5, 8, 0, 0), At(5, 9, 0, 0), 0);
    HeaderOnlyLog b(At(5, 11, 0, 0), At(5, 12, 0, 0), 0);
    EXPECT_EQ(Choose({&a, &b}, At(5, 10, 0, 0)), &a); // an hour from each: the earlier log
    // One second past the tie: 1:00:01 from a's end but 0:59:59 from b's start.
    EXPECT_EQ(Choose({&a, &b}, At(5, 10, 0, 1)), &b);
    EXPECT_EQ(Choose({&a, &b}, At(5, 9, 59, 59)), &a);

    // A log that holds the time beats a nearer end of an earlier candidate.
    HeaderOnlyLog c(At(5, 9, 0, 1), At(5, 12, 0, 0), 0);
    EXPECT_EQ(Choose({&a, &c}, At(5, 10, 0, 0)), &c);
}

// The limits are those of LocatePosition, applied here to each log's start and end. When no window
// holds the time, the first log in the list is returned. One second past a's window a is still the
// nearest log, so getting z shows the fallback at work and not a choice by distance.
TEST(ChooseLogTest, WindowsToTheSecondAndFallbackToFirstLog)
{
    HeaderOnlyLog z(At(1, 8, 0, 0), At(1, 9, 0, 0), 0);
    HeaderOnlyLog a(At(5, 8, 0, 0), At(5, 9, 0, 0), 0);
    HeaderOnlyLog b(At(10, 8, 0, 0), At(10, 9, 0, 0), 0);
    const std::vector<ILogContent*> logs{&z, &a, &b};
    // 13 h 5 min after a's end, and 12 h 5 min before b's start.
    EXPECT_EQ(Choose(logs, At(5, 22, 5, 0)), &a);
    EXPECT_EQ(Choose(logs, At(5, 22, 5, 1)), &z);
    EXPECT_EQ(Choose(logs, At(9, 19, 55, 0)), &b);
    EXPECT_EQ(Choose(logs, At(9, 19, 54, 59)), &z);
    EXPECT_EQ(Choose(logs, At(20, 8, 0, 0)), &z);
    // With no logs there is no first one to fall back to.
    EXPECT_EQ(Choose({}, At(5, 8, 0, 0)), nullptr);
}

// The time lies inside the log, so without the cancellation the answer would be &a.
TEST(ChooseLogTest, CancelGivesNull)
{
    HeaderOnlyLog a(At(5, 8, 0, 0), At(5, 9, 0, 0), 0);
    CMachingStrategy strategy;
    CancellingMonitor monitor;
    bool cancelled = false;
    EXPECT_EQ(strategy.ChooseLog({&a}, At(5, 8, 30, 0), &monitor, &cancelled), nullptr);
    EXPECT_TRUE(cancelled);
}

} // namespace
