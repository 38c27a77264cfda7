/*
 * Checks a date held as a day number, where 0.0 is midnight of 1899-12-30. Compose turns calendar
 * parts into that number and Split turns it back, and the tests compare both with known values and
 * with each other. Below zero the whole part counts days backwards while the fraction still counts
 * forward from midnight, so arithmetic goes through a linear form and back. The conversions to and
 * from system time depend on the process time zone, which a scope object sets and restores.
 */
#include "foundation/XpDateTime.h"

#include <clocale>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace
{

struct Parts
{
    int year, month, day, hour, minute, second;
};

// One moment in both forms; Compose and Split are each checked against it.
struct ComposeCase
{
    Parts parts;
    // The whole part selects the day and the size of the fraction the time of day, also below
    // zero: -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00.
    double days;
    // 0 is Sunday and 6 is Saturday.
    int weekday;
};

// Day numbers around 1899-12-30 (where the negative encoding starts), leap days and the
// ends of the valid range.
const ComposeCase kComposeCases[] = {
    {{1899, 12, 30, 0, 0, 0}, 0.0, 6},
    {{1899, 12, 30, 12, 0, 0}, 0.5, 6},
    {{1900, 1, 1, 0, 0, 0}, 2.0, 1},
    {{1899, 12, 29, 6, 0, 0}, -1.25, 5},
    {{1899, 12, 29, 0, 0, 0}, -1.0, 5},
    {{1899, 12, 28, 18, 0, 0}, -2.75, 4},
    {{1900, 2, 28, 0, 0, 0}, 60.0, 3},
    {{1900, 3, 1, 0, 0, 0}, 61.0, 4},
    {{2000, 2, 29, 0, 0, 0}, 36585.0, 2},
    {{2000, 3, 1, 0, 0, 0}, 36586.0, 3},
    {{2004, 2, 29, 12, 0, 0}, 38046.5, 0},
    {{2008, 5, 12, 13, 45, 7}, 39580.0 + (13 * 3600 + 45 * 60 + 7) * 1.1574074074074073e-5, 1},
    {{1600, 2, 29, 0, 0, 0}, -109512.0, 2},
    {{100, 1, 1, 0, 0, 0}, -657434.0, 5},
    {{9999, 12, 31, 23, 59, 59}, 2958465.999988426, 5},
};

TEST(XpDateTimeTest, ComposeAndSplitAgreeWithKnownDayNumbers)
{
    for (const ComposeCase& c : kComposeCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.parts.year << "-" << c.parts.month << "-" << c.parts.day);
        // No case expects 123, so a Compose that returned true without storing a result would be
        // noticed.
        double days = 123.0;
        ASSERT_TRUE(XpDateTime::Compose(c.parts.year, c.parts.month, c.parts.day, c.parts.hour,
                                        c.parts.minute, c.parts.second, &days));
        // The tolerance of 1e-9 days is about 0.09 milliseconds, far below the one-second
        // resolution of the parts.
        EXPECT_NEAR(days, c.days, 1e-9);

        int y, mo, d, h, mi, s, wd;
        // Splits the number from the table and not the composed one, so an error in Compose cannot
        // hide one in Split.
        ASSERT_TRUE(XpDateTime::Split(c.days, &y, &mo, &d, &h, &mi, &s, &wd));
        EXPECT_EQ(y, c.parts.year);
        EXPECT_EQ(mo, c.parts.month);
        EXPECT_EQ(d, c.parts.day);
        EXPECT_EQ(h, c.parts.hour);
        EXPECT_EQ(mi, c.parts.minute);
        EXPECT_EQ(s, c.parts.second);
        EXPECT_EQ(wd, c.weekday);

        XpDateTime value(c.parts.year, c.parts.month, c.parts.day, c.parts.hour, c.parts.minute,
                         c.parts.second);
        EXPECT_TRUE(value.IsValid());
    }
}

// Whole day numbers are exact in a double, so the way back is compared without a tolerance. The
// range reaches about 410 years to each side of day 0.
TEST(XpDateTimeTest, EveryDayOfFourCenturiesRoundTrips)
{
    // Covers each leap rule (4, 100, 400) on both sides of day 0.
    for (int day = -150000; day <= 150000; ++day)
    {
        int y, mo, d, h, mi, s, wd;
        ASSERT_TRUE(XpDateTime::Split(day, &y, &mo, &d, &h, &mi, &s, &wd)) << day;
        double back = 0;
        ASSERT_TRUE(XpDateTime::Compose(y, mo, d, 0, 0, 0, &back)) << day;
        ASSERT_EQ(back, day) << y << "-" << mo << "-" << d;
    }
}

TEST(XpDateTimeTest, ImpossiblePartsAreRejected)
{
    // Each row breaks one rule. 1900 is divisible by 100 but not by 400, so it has no 29 February;
    // hour 24 and minute 60 are refused, not carried over.
    const Parts kBad[] = {
        {1900, 2, 29, 0, 0, 0}, {2001, 2, 29, 0, 0, 0}, {2000, 13, 1, 0, 0, 0},
        {2000, 0, 1, 0, 0, 0},  {2000, 4, 31, 0, 0, 0}, {2000, 1, 0, 0, 0, 0},
        {2000, 1, 1, 24, 0, 0}, {2000, 1, 1, -1, 0, 0}, {2000, 1, 1, 0, 60, 0},
        {2000, 1, 1, 0, 0, -1}, {10000, 1, 1, 0, 0, 0},
    };
    for (const Parts& p : kBad)
    {
        double days = 0;
        EXPECT_FALSE(XpDateTime::Compose(p.year, p.month, p.day, p.hour, p.minute, p.second, &days))
            << p.year << "-" << p.month << "-" << p.day << " " << p.hour << ":" << p.minute << ":"
            << p.second;
    }
}

TEST(XpDateTimeTest, YearsBelow100AreInvalidAndKeepTheDayNumber)
{
    XpDateTime value(42.0);
    ASSERT_TRUE(value.IsValid());
    // 99 is taken as the year 99, not as 1999. The failed call makes the value invalid but leaves
    // the stored 42.0 alone.
    EXPECT_FALSE(value.SetParts(99, 1, 1, 0, 0, 0));
    EXPECT_FALSE(value.IsValid());
    EXPECT_EQ(value.GetDays(), 42.0);

    struct tm parts
    {
    };
    // tm_year counts from 1900, so the year 99 is -1801 here; tm_mon counts from 0.
    parts.tm_year = 99 - 1900;
    parts.tm_mon = 0;
    parts.tm_mday = 1;
    EXPECT_FALSE(XpDateTime(parts).IsValid());
    EXPECT_FALSE(XpDateTime(2001, 2, 29, 0, 0, 0).IsValid());
}

TEST(XpDateTimeTest, RangeAndInvalidGetters)
{
    // Both ends are inclusive: the first midnight of the year 100 and the last second of 9999.
    // 2958466.0 would be the midnight after that.
    EXPECT_TRUE(XpDateTime(-657434.0).IsValid());
    EXPECT_FALSE(XpDateTime(-657434.0001).IsValid());
    EXPECT_TRUE(XpDateTime(2958465.999988426).IsValid());
    EXPECT_FALSE(XpDateTime(2958466.0).IsValid());

    const XpDateTime invalid;
    EXPECT_FALSE(invalid.IsValid());
    // Single getters answer -1 for an invalid value. GetParts instead leaves its outputs
    // untouched, so 77 survives, and it accepts null for parts the caller does not want.
    EXPECT_EQ(invalid.GetYear(), -1);
    EXPECT_EQ(invalid.GetSecond(), -1);
    int year = 77;
    invalid.GetParts(&year, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(year, 77);
}

TEST(XpDateTimeTest, SplitRoundsToTheNearestSecond)
{
    const double day = 36526.0; // 2000-01-01
    const double second = 1.0 / 86400.0;
    struct Case
    {
        double days;
        int day, hour, minute, second;
    };
    // 86399.6 seconds round to 86400, which is midnight of the next day, so the carry has to reach
    // the day. 59.6 seconds carry only into the minute.
    const Case kCases[] = {
        {day + 86399.6 * second, 2, 0, 0, 0},
        {day + 86399.4 * second, 1, 23, 59, 59},
        {day + 0.4 * second, 1, 0, 0, 0},
        {day + 59.6 * second, 1, 0, 1, 0},
        // Negative encoding: the fraction counts forward, and the carry goes to the later day.
        {-(1.0 + 86399.6 * second), 30, 0, 0, 0},
        {-(1.0 + 86399.4 * second), 29, 23, 59, 59},
    };
    for (const Case& c : kCases)
    {
        int y, mo, d, h, mi, s, wd;
        ASSERT_TRUE(XpDateTime::Split(c.days, &y, &mo, &d, &h, &mi, &s, &wd));
        EXPECT_EQ(d, c.day) << c.days;
        EXPECT_EQ(h, c.hour) << c.days;
        EXPECT_EQ(mi, c.minute) << c.days;
        EXPECT_EQ(s, c.second) << c.days;
    }
}

TEST(XpDateTimeTest, ArithmeticCrossesTheNegativeEncoding)
{
    // -1.25 is 06:00 on 1899-12-29, and six hours earlier is midnight, -1.0. The earlier moment
    // has the larger number, so subtracting 0.25 from the stored value would give -1.5, which is
    // noon.
    XpDateTime value(-1.25);
    value.SubtractTime(6, 0, 0);
    EXPECT_TRUE(value.IsValid());
    EXPECT_DOUBLE_EQ(value.GetDays(), -1.0);

    XpDateTime fromZero(0.25); // 1899-12-30 06:00
    // In linear days 0.25 - 0.5 is -0.25, which is three quarters into day -1 and is therefore
    // stored as -1.75.
    fromZero.SubtractTime(12, 0, 0);
    EXPECT_DOUBLE_EQ(fromZero.GetDays(), -1.75); // 1899-12-29 18:00
    EXPECT_EQ(fromZero.GetDay(), 29);
    EXPECT_EQ(fromZero.GetHour(), 18);
    // A negative amount moves forward in time, back across day 0.
    fromZero.SubtractTime(-12, 0, 0);
    EXPECT_DOUBLE_EQ(fromZero.GetDays(), 0.25);

    // The linear form adds the fraction to the day: -1 + 0.25 is -0.75. Values above zero are the
    // same in both forms.
    EXPECT_DOUBLE_EQ(XpDateTime::DateToDouble(-1.25), -0.75);
    EXPECT_DOUBLE_EQ(XpDateTime::DoubleToDate(-0.75), -1.25);
    EXPECT_DOUBLE_EQ(XpDateTime::DateToDouble(3.5), 3.5);

    // -1.75 is -0.25 in linear days, so the distance is 0.5 although the stored numbers differ by
    // 2.0.
    const XpDateTimeSpan span = XpDateTime(0.25).Difference(XpDateTime(-1.75));
    EXPECT_TRUE(span.IsValid());
    EXPECT_DOUBLE_EQ(span.GetDays(), 0.5);

    // One second before the lowest date leaves the range and makes the value invalid.
    XpDateTime low(-657434.0);
    low.SubtractTime(0, 0, 1);
    EXPECT_FALSE(low.IsValid());
}

// Sets TZ for one test and restores it afterwards.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // The old value is copied, since the pointer from getenv may no longer hold it once setenv
        // has run.
        if (const char* old = std::getenv("TZ"))
        {
            hadOld_ = true;
            old_ = old;
        }
        setenv("TZ", zone, 1);
        // Makes the C library take up the changed TZ.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a TZ that was not set from one that was set to an empty string; the first has to be
    // removed again, not set to empty.
    bool hadOld_ = false;
    std::string old_;
};

TEST(XpDateTimeTest, LocalTimeConversionsFollowTheTimeZone)
{
    // A fixed POSIX rule, so the test needs no zone database: UTC+1, summer UTC+2 from
    // the last Sunday of March to the last Sunday of October.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");

    struct timespec utc
    {
    };
    // Noon local time is 11:00 UTC in winter and 10:00 UTC in summer, so the offset must follow
    // the date and not the current season.
    ASSERT_TRUE(XpDateTime(2020, 1, 15, 12, 0, 0).ToFileTimeUtc(&utc));
    EXPECT_EQ(utc.tv_sec, 1579086000); // 2020-01-15 11:00:00 UTC
    ASSERT_TRUE(XpDateTime(2020, 7, 15, 12, 0, 0).ToFileTimeUtc(&utc));
    EXPECT_EQ(utc.tv_sec, 1594807200); // 2020-07-15 10:00:00 UTC

    const XpDateTime summer = XpDateTime::FromTime64(1594807200);
    EXPECT_TRUE(summer.IsValid());
    EXPECT_EQ(summer.GetHour(), 12);
    EXPECT_EQ(summer.GetDay(), 15);

    // ToTime64 takes the parts as standard time.
    EXPECT_EQ(XpDateTime(2020, 1, 15, 12, 0, 0).ToTime64(), 1579086000);
    EXPECT_EQ(XpDateTime().ToTime64(), -1);
    EXPECT_FALSE(XpDateTime().ToFileTimeUtc(&utc));
}

TEST(XpDateTimeTest, NowIsValidLocalTime)
{
    // With local time equal to UTC, the result of Now can be compared with gmtime_r.
    ScopedTimeZone zone("UTC0");
    const time_t before = std::time(nullptr);
    const XpDateTime now = XpDateTime::Now();
    ASSERT_TRUE(now.IsValid());
    struct tm parts
    {
    };
    gmtime_r(&before, &parts);
    EXPECT_EQ(now.GetYear(), parts.tm_year + 1900);
}

TEST(XpDateTimeTest, FormatInTheCLocale)
{
    // Names of days and months and the order of the date depend on the locale, so it is fixed
    // before the texts are compared.
    std::setlocale(LC_ALL, "C");
    const XpDateTime value(2008, 5, 12, 13, 45, 7);
    EXPECT_TRUE(value.FormatDate(0) == L"05/12/08");
    EXPECT_TRUE(value.FormatDate(2) == L"May 2008");
    EXPECT_TRUE(value.FormatDate(1) == L"Monday 12 May 2008");
    // The first argument sets how far the time is written out: 2 to the second, 1 to the minute, 0
    // the hour alone.
    EXPECT_TRUE(value.FormatTime(2, false) == L"13:45:07");
    EXPECT_TRUE(value.FormatTime(1, true) == L"13:45");
    EXPECT_TRUE(value.FormatTime(0, true) == L"13");
    EXPECT_TRUE(value.Format(0, 2, true) == L"05/12/08 13:45:07");
    // An invalid value gives no date and no time, so only the space between them is left.
    EXPECT_TRUE(XpDateTime().Format(0, 2, false) == L" ");
}

} // namespace
