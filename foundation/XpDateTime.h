#pragma once

// A calendar date and time of day as a day number in the encoding of automation dates:
// the integer part counts days from 1899-12-30 (day 0), the fraction is the time of day.
// For negative values the integer part is still the day and the fraction still counts
// forward from that day's midnight: -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00.
// Values are local times unless an operation says otherwise; there is no time zone.
//
// Day numbers of 0 or more order as the times they stand for; for arithmetic across
// earlier dates, convert with DateToDouble / DoubleToDate.

#include <cstdint>
#include <ctime>

#include "foundation/XpDateTimeSpan.h"
#include "foundation/XpString.h"

bool XpIsLeapYear(int year);
// Length of the month (1-12) in that year; 0 for a month outside 1-12.
int XpDaysInMonth(int year, int month);

class XpDateTime
{
public:
    // 0100-01-01 00:00:00 and 9999-12-31 23:59:59.
    static constexpr double kMinDays = -657434.0;
    static constexpr double kMaxDays = 2958465.999988426;

    XpDateTime() = default;
    explicit XpDateTime(double days);
    XpDateTime(int year, int month, int day, int hour, int minute, int second);
    explicit XpDateTime(const struct tm& parts);

    void SetDays(double days);
    double GetDays() const { return days_; }
    bool IsValid() const { return valid_; }
    void Assign(const XpDateTime& other) { *this = other; }

    // Years below 100 and impossible parts make the value invalid; then the day number
    // keeps what it held. Returns the new valid flag.
    bool SetParts(int year, int month, int day, int hour, int minute, int second);
    bool SetTm(const struct tm& parts);

    // The current local date and time.
    static XpDateTime Now();
    // The local date and time of a moment given in seconds since 1970 UTC.
    static XpDateTime FromTime64(int64_t utcSeconds);

    // Writes every output when valid, none when invalid. weekday: 0 = Sunday.
    void GetParts(int* year, int* month, int* day, int* hour, int* minute, int* second,
                  int* weekday) const;
    // One part each; -1 when invalid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    // Moves the time back by the given amount (negative amounts move it forward), in
    // continuous arithmetic, so crossing midnight and 1899-12-30 works.
    void SubtractTime(int hours, int minutes, int seconds);
    // This minus other.
    XpDateTimeSpan Difference(const XpDateTime& other) const;

    // This value taken as local time, as a UTC file time. The zone's bias for that very
    // date is applied (daylight saving included). False when invalid.
    bool ToFileTimeUtc(struct timespec* utc) const;
    // Seconds since 1970 UTC through mktime, with the parts taken as standard time
    // (no daylight saving); -1 when invalid.
    int64_t ToTime64() const;

    // Texts in the user's locale (the C library's current LC_TIME); empty when invalid.
    // Date style 0 short date, 1 long date, 2 year and month, other: short date.
    XpString FormatDate(int style) const;
    // Precision 0 hours, 1 hours and minutes, other: with seconds; force24 uses a
    // 24-hour clock without AM/PM marker.
    XpString FormatTime(int precision, bool force24) const;
    // Date, one blank, time.
    XpString Format(int style, int precision, bool force24) const;

    static bool Split(double days, int* year, int* month, int* day, int* hour, int* minute,
                      int* second, int* weekday);
    static bool Compose(int year, int month, int day, int hour, int minute, int second,
                        double* days);
    // Automation encoding to a continuous day count and back (negative values only).
    static double DateToDouble(double days);
    static double DoubleToDate(double continuous);

    static bool IsInRange(double days) { return days >= kMinDays && days <= kMaxDays; }

private:
    bool SplitTm(struct tm* parts) const;
    int GetPart(int index) const;

    double days_ = 0.0;
    bool valid_ = false;
};
