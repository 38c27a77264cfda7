#include <gtest/gtest.h>

#include "foundation/XpDateTime.h"
#include "model/CLogContent.h"
#include "model/CLogVer1CommonParser.h"
#include "model/CMachingStrategy.h"
#include "model/tests/support/NmeaLogWriter.h"

namespace
{

// A day of a logger at one fix per second, 2008-03-05 UTC, moving steadily north-west,
// that loses its fix for the first minute of every hour (seconds 1-59).
constexpr int kSeconds = 86400;
constexpr int kBias = -540; // the camera ran on UTC+9

long long LatitudeUnits(long long second)
{
    return 21000000 + second * 10;
}
long long LongitudeUnits(long long second)
{
    return -(83000000 + second * 20);
}
bool IsLogged(int second)
{
    return second % 3600 == 0 || second % 3600 >= 60;
}

std::string DayLog()
{
    std::string content = std::string(logtest::kHeaderTq3) + "\r\n";
    content.reserve(40u * 1024 * 1024);
    for (int second = 0; second < kSeconds; ++second)
    {
        if (!IsLogged(second))
        {
            continue;
        }
        logtest::Fix fix;
        fix.hour = second / 3600;
        fix.minute = second / 60 % 60;
        fix.second = second % 60;
        fix.latitudeUnits = LatitudeUnits(second);
        fix.longitudeUnits = LongitudeUnits(second);
        fix.satellites = 8;
        content += logtest::FixGroup(fix, "\r\n");
    }
    return content;
}

double UtcStart()
{
    return XpDateTime(2008, 3, 5, 0, 0, 0).GetDays();
}

// Local capture time of a moment given in seconds (and tenths) from the log's first fix.
double LocalAt(double secondsFromStart)
{
    return UtcStart() + (secondsFromStart - kBias * 60) / 86400.0;
}

struct DayCase
{
    const char* name;
    double capture; // seconds from the first fix
    int status;
    double expectedSecond; // the logger's position at this moment of the day
};

const DayCase kCases[] = {
    {"FirstFix", 0, kMatchExact, 0},
    {"HourBeforeStart", -3600, kMatchBeforeLog, 0},
    {"Noon", 43200, kMatchExact, 43200},
    {"NoonAndTenSeconds", 43270, kMatchExact, 43270},
    {"TenthsRoundToTheFix", 50000.4, kMatchExact, 50000},
    {"InsideFirstGap", 30, kMatchBetween, 30},
    {"InsideLastGap", 82800 + 15, kMatchBetween, 82800 + 15},
    {"LastFix", kSeconds - 1, kMatchExact, kSeconds - 1},
    {"HourAfterEnd", kSeconds - 1 + 3600, kMatchAfterLog, kSeconds - 1},
};

// One generated day, read once through the log content, then located at known times.
// The day is the point of the test: 84,984 fixes (more than a 16-bit count holds) in some
// 40 MB, with a gap in every hour, so the reader's buffering and the point cache meet a
// logger's full day. Writing that day and reading it twice takes about a second, and
// fifteen under the sanitizers, most of it in the reader.
TEST(LongLogTest, PositionsAtKnownTimes)
{
    CLogContent::EnablePointCache();
    logtest::TempFolder folder;
    LogHeader header;
    header.SetPath(folder.Write("day.log", DayLog()));
    header.bias = kBias;
    CLogVer1CommonParser reader;
    CMachingStrategy strategy;
    CLogContent log(&reader, header);
    log.SetStrategy(&strategy);

    for (const DayCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GPSLogPoint point;
        int status = -1;
        bool cancelled = true;
        ASSERT_EQ(log.LocatePosition(LocalAt(c.capture), &point, &status, nullptr, &cancelled),
                  kLogReadOk);
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(status, c.status);
        const auto second = static_cast<long long>(c.expectedSecond);
        EXPECT_NEAR(point.position.SignedLatitude(), LatitudeUnits(second) / 1e4, 1e-7);
        EXPECT_NEAR(point.position.SignedLongitude(), LongitudeUnits(second) / 1e4, 1e-7);
    }

    GPSLogPoint point;
    int status = -1;
    log.LocatePosition(LocalAt(kSeconds - 1 + 47101), &point, &status, nullptr, nullptr);
    EXPECT_EQ(status, kMatchNone);

    std::vector<GPSLogPoint> points;
    ASSERT_EQ(log.LoadPoints(&points), kLogReadOk);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(kSeconds - 24 * 59));
    EXPECT_EQ(points.front().position.time, UtcStart());
    EXPECT_EQ(points.back().position.time, XpDateTime(2008, 3, 5, 23, 59, 59).GetDays());
    EXPECT_EQ(log.GetHeader()->startTime, points.front().position.time);
    EXPECT_EQ(log.GetHeader()->endTime, points.back().position.time);
}

} // namespace
