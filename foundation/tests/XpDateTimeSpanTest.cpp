/*
 * Checks a length of time held as a fractional number of days: its rounding to whole seconds, its
 * composition from parts and its valid range.
 */
#include "foundation/XpDateTimeSpan.h"

#include <gtest/gtest.h>

namespace
{

constexpr double kSecond = 1.0 / 86400.0;

TEST(XpDateTimeSpanTest, TotalSecondsRoundHalvesAwayFromZero)
{
    // Halves move away from zero on both sides: -1.5 seconds give -2, not -1, while 2.49 seconds
    // give 2.
    const struct
    {
        double days;
        int64_t seconds;
    } kCases[] = {
        {-1.5 * kSecond, -2}, {1.5 * kSecond, 2}, {0.4 * kSecond, 0}, {-0.4 * kSecond, 0},
        {2.49 * kSecond, 2},  {0.0, 0},           {1.0, 86400},       {-3.0, -259200},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(XpDateTimeSpan(c.days).GetTotalSeconds(), c.seconds) << c.days;
}

TEST(XpDateTimeSpanTest, SetSpanAndRange)
{
    XpDateTimeSpan span;
    EXPECT_TRUE(span.IsValid());
    EXPECT_EQ(span.GetDays(), 0.0);

    span.SetSpan(1, 12, 30, 30);
    EXPECT_TRUE(span.IsValid());
    EXPECT_EQ(span.GetTotalSeconds(), 86400 + 12 * 3600 + 30 * 60 + 30);
    // Parts may be negative: -1 hour is -3600 seconds.
    span.SetSpan(0, -1, 0, 0);
    EXPECT_EQ(span.GetTotalSeconds(), -3600);

    // The limit itself is valid in both directions. A span beyond it is marked invalid, whether it
    // comes from the constructor or from SetSpan.
    EXPECT_TRUE(XpDateTimeSpan(XpDateTimeSpan::kMaxDays).IsValid());
    EXPECT_TRUE(XpDateTimeSpan(-XpDateTimeSpan::kMaxDays).IsValid());
    EXPECT_FALSE(XpDateTimeSpan(3615900.0).IsValid());
    span.SetSpan(3615900, 0, 0, 0);
    EXPECT_FALSE(span.IsValid());
}

} // namespace
