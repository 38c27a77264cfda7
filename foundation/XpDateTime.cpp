/*
 * Converts between calendar parts, day numbers and texts. Compose turns checked parts into a day
 * number and Split takes one apart again; SetParts and the part getters rest on these two.
 * Formatting and the UTC conversions go through a struct tm filled from Split, which the C library
 * then works on. Rounding to whole seconds happens in Split, so the stored number keeps its full
 * fraction. Arithmetic first moves values to a continuous count, because before 1899-12-30 a later
 * time of day makes the encoded number smaller.
 */
#include "foundation/XpDateTime.h"

#include <cerrno>
#include <cmath>
#include <cwchar>
#include <langinfo.h>

namespace
{

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Days of a common year before each month: entry m - 1 is what precedes month m, entry m the
// number of its last day. The code using the table corrects for the leap day itself.
constexpr int kDaysBeforeMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

constexpr double kOneSecondInDays = 1.1574074074074073e-5;
constexpr double kHalfSecondInDays = 5.787037037037037e-6;
// Days from the start of year 0 to 1899-12-30.
constexpr int64_t kDaysToEpoch = 693959;

struct TimeOfDay
{
    int hour;
    int minute;
    int second;
    bool carriedToNextDay;
};

// Rounds the time of day to the nearest second; 23:59:59.5 and later carry over
// midnight to 00:00:00 of the following day.
TimeOfDay SplitTimeOfDay(double days)
{
    // The fraction counts forward from midnight for negative values too, so the sign is dropped:
    // -1.25 leaves 0.25, which is 21600 seconds or 06:00.
    const double magnitude = std::fabs(days);
    const double rounded = magnitude + kHalfSecondInDays;
    const int secondsOfDay =
        static_cast<int>(std::floor((rounded - std::floor(rounded)) * 86400.0));
    return TimeOfDay{secondsOfDay / 3600, (secondsOfDay / 60) % 60, secondsOfDay % 60,
                     std::floor(rounded) > std::floor(magnitude)};
}

struct CalendarDay
{
    int year;
    int month;
    int day;
};

// A = days since the start of year 0 (A >= 1 in the valid range). Walks the 400-year,
// century and 4-year cycles; every division truncates toward zero.
CalendarDay SplitDayCount(int64_t a)
{
    const int64_t q400 = a / 146097;
    int64_t r = a % 146097;
    // The first century of a 400-year cycle has 36525 days, the other three 36524. Subtracting 1
    // absorbs the extra day: r = 36524 is still century 0, r = 36525 starts century 1.
    const int64_t century = (r - 1) / 36524;
    int64_t q4 = 0;
    int64_t dayInBlock = 0;
    bool blockHasLeapYear = true;
    if (century != 0)
    {
        r = (r - 1) % 36524;
        // Years 100, 200 and 300 of the cycle are common years, so the first block of these
        // centuries has 1460 days, not 1461. Adding 1 lines up the later blocks: r = 1459 stays in
        // block 0, r = 1460 opens block 1.
        q4 = (r + 1) / 1461;
        if (q4 != 0)
        {
            dayInBlock = (r + 1) % 1461;
        }
        else
        {
            dayInBlock = r;
            blockHasLeapYear = false;
        }
    }
    else
    {
        q4 = r / 1461;
        dayInBlock = r % 1461;
    }

    int64_t y4 = 0;
    int64_t dayOfYear = 0;
    if (blockHasLeapYear)
    {
        // The first year of such a block has 366 days. Day 365 still gives year 0, day 366 gives
        // year 1 with day of year 0.
        y4 = (dayInBlock - 1) / 365;
        dayOfYear = y4 != 0 ? (dayInBlock - 1) % 365 : dayInBlock;
    }
    else
    {
        y4 = dayInBlock / 365;
        dayOfYear = dayInBlock % 365;
    }
    const int year = static_cast<int>(q400 * 400 + century * 100 + q4 * 4 + y4);

    if (y4 == 0 && blockHasLeapYear)
    {
        // Counted from 0, day 59 of a leap year is 29 February. Later days move back by one so
        // that the common-year table fits them.
        if (dayOfYear == 59)
            return CalendarDay{year, 2, 29};
        if (dayOfYear >= 60)
            --dayOfYear;
    }
    const int k = static_cast<int>(dayOfYear) + 1;
    // No month is longer than 31 days, so this first guess is never too late and the loop only has
    // to step forward. For 1 March, k = 60 guesses month 2, steps to 3 as 60 > 59, and leaves day
    // 1.
    int month = k / 32 + 1;
    while (month < 12 && k > kDaysBeforeMonth[month])
        ++month;
    return CalendarDay{year, month, k - kDaysBeforeMonth[month - 1]};
}

// The fields not set here stay 0, tm_isdst among them. The weekday has to be passed in because
// wcsftime takes the day name from tm_wday and does not work it out from the date.
struct tm MakeTm(int year, int month, int day, int hour, int minute, int second, int weekday)
{
    struct tm parts
    {
    };
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_wday = weekday;
    return parts;
}

XpString FormatTm(const wchar_t* format, const struct tm& parts, size_t bufferSize)
{
    wchar_t buffer[1000];
    if (bufferSize > sizeof buffer / sizeof buffer[0])
        bufferSize = sizeof buffer / sizeof buffer[0];
    // A result of 0 means the text did not fit or was empty; the buffer cannot be relied on then.
    if (std::wcsftime(buffer, bufferSize, format, &parts) == 0)
        return XpString();
    return XpString(buffer);
}

// Whether the user's time format shows a 12-hour clock with an AM/PM marker.
bool LocaleUsesTwelveHours()
{
    const char* timeFormat = nl_langinfo(T_FMT);
    if (timeFormat == nullptr)
        return false;
    for (const char* p = timeFormat; *p != '\0'; ++p)
    {
        if (p[0] == '%' && (p[1] == 'I' || p[1] == 'l' || p[1] == 'p' || p[1] == 'r'))
            return true;
    }
    return false;
}

} // namespace

bool XpIsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int XpDaysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && XpIsLeapYear(year))
        return 29;
    return kMonthLengths[month - 1];
}

XpDateTime::XpDateTime(double days)
{
    SetDays(days);
}

XpDateTime::XpDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetParts(year, month, day, hour, minute, second);
}

XpDateTime::XpDateTime(const struct tm& parts)
{
    SetTm(parts);
}

void XpDateTime::SetDays(double days)
{
    // The number is stored even when it is out of range; only the flag tells. NaN fails both range
    // comparisons and so counts as invalid.
    days_ = days;
    valid_ = IsInRange(days);
}

bool XpDateTime::SetParts(int year, int month, int day, int hour, int minute, int second)
{
    // Compose limits the year only at the upper end, so the lower end is tested here.
    if (year < 100)
    {
        valid_ = false;
        return false;
    }
    double days = 0.0;
    valid_ = Compose(year, month, day, hour, minute, second, &days);
    if (valid_)
        days_ = days;
    return valid_;
}

bool XpDateTime::SetTm(const struct tm& parts)
{
    return SetParts(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                    parts.tm_min, parts.tm_sec);
}

XpDateTime XpDateTime::Now()
{
    return FromTime64(static_cast<int64_t>(std::time(nullptr)));
}

XpDateTime XpDateTime::FromTime64(int64_t utcSeconds)
{
    XpDateTime result;
    const time_t moment = static_cast<time_t>(utcSeconds);
    struct tm parts
    {
    };
    // If the moment cannot be converted, the result stays as constructed: day 0 and invalid.
    if (localtime_r(&moment, &parts) != nullptr)
        result.SetTm(parts);
    return result;
}

void XpDateTime::GetParts(int* year, int* month, int* day, int* hour, int* minute, int* second,
                          int* weekday) const
{
    if (!valid_)
        return;
    int parts[7];
    if (!Split(days_, &parts[0], &parts[1], &parts[2], &parts[3], &parts[4], &parts[5], &parts[6]))
        return;
    // The order matches the arguments of Split above. Outputs passed as null are skipped, so a
    // caller can ask for some parts only.
    int* outputs[7] = {year, month, day, hour, minute, second, weekday};
    for (int i = 0; i < 7; ++i)
    {
        if (outputs[i] != nullptr)
            *outputs[i] = parts[i];
    }
}

int XpDateTime::GetPart(int index) const
{
    int parts[7];
    if (!valid_ ||
        !Split(days_, &parts[0], &parts[1], &parts[2], &parts[3], &parts[4], &parts[5], &parts[6]))
        return -1;
    // The index follows the order of Split: 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second, 6
    // weekday. It is not checked.
    return parts[index];
}

int XpDateTime::GetYear() const
{
    return GetPart(0);
}
int XpDateTime::GetMonth() const
{
    return GetPart(1);
}
int XpDateTime::GetDay() const
{
    return GetPart(2);
}
int XpDateTime::GetHour() const
{
    return GetPart(3);
}
int XpDateTime::GetMinute() const
{
    return GetPart(4);
}
int XpDateTime::GetSecond() const
{
    return GetPart(5);
}

void XpDateTime::SubtractTime(int hours, int minutes, int seconds)
{
    const double amount =
        (static_cast<double>(hours) * 3600.0 + static_cast<double>(minutes) * 60.0 + seconds) /
        86400.0;
    // Taking 6 hours from 0.125 (1899-12-30 03:00) gives -0.125, which is encoded as -1.875, 21:00
    // of the day before.
    const double continuous = DateToDouble(days_) - amount;
    SetDays(continuous < 0 ? DoubleToDate(continuous) : continuous);
}

XpDateTimeSpan XpDateTime::Difference(const XpDateTime& other) const
{
    // Encoded values cannot be subtracted directly: from -1.25 to 0.25 is one day (06:00 to
    // 06:00), and the continuous counts -0.75 and 0.25 give 1, not 1.5.
    return XpDateTimeSpan(DateToDouble(days_) - DateToDouble(other.days_));
}

bool XpDateTime::SplitTm(struct tm* parts) const
{
    int year, month, day, hour, minute, second, weekday;
    if (!valid_ || !Split(days_, &year, &month, &day, &hour, &minute, &second, &weekday))
        return false;
    *parts = MakeTm(year, month, day, hour, minute, second, weekday);
    return true;
}

bool XpDateTime::ToFileTimeUtc(struct timespec* utc) const
{
    struct tm parts
    {
    };
    if (utc == nullptr || !SplitTm(&parts))
        return false;
    // Let the C library find the bias in force on that date, daylight saving included.
    parts.tm_isdst = -1;
    // mktime also returns -1 for the last second before 1970 UTC, so only errno, cleared
    // beforehand, tells that moment from a failure.
    errno = 0;
    const time_t seconds = mktime(&parts);
    if (seconds == static_cast<time_t>(-1) && errno != 0)
        return false;
    utc->tv_sec = seconds;
    utc->tv_nsec = 0;
    return true;
}

int64_t XpDateTime::ToTime64() const
{
    struct tm parts
    {
    };
    if (!SplitTm(&parts))
        return -1;
    // Noon on a summer day is taken as noon standard time, so where clocks are put forward an hour
    // the result is one hour later than that of ToFileTimeUtc.
    parts.tm_isdst = 0;
    return static_cast<int64_t>(mktime(&parts));
}

XpString XpDateTime::FormatDate(int style) const
{
    struct tm parts
    {
    };
    if (!SplitTm(&parts))
        return XpString();
    const wchar_t* format = L"%x";
    // The minus in %-d drops the leading zero, so the fifth shows as 5, not 05. It is a glibc
    // extension.
    if (style == 1)
        format = L"%A %-d %B %Y";
    else if (style == 2)
        format = L"%B %Y";
    return FormatTm(format, parts, 256);
}

XpString XpDateTime::FormatTime(int precision, bool force24) const
{
    struct tm parts
    {
    };
    if (!SplitTm(&parts))
        return XpString();
    // With seconds, %X already follows the locale's own clock, so this choice matters only for the
    // two shorter precisions.
    const bool twelveHours = !force24 && LocaleUsesTwelveHours();
    const wchar_t* format = nullptr;
    if (precision == 0)
        format = twelveHours ? L"%-I %p" : L"%H";
    else if (precision == 1)
        format = twelveHours ? L"%-I:%M %p" : L"%H:%M";
    else
        format = force24 ? L"%H:%M:%S" : L"%X";
    return FormatTm(format, parts, 999);
}

XpString XpDateTime::Format(int style, int precision, bool force24) const
{
    XpString text = FormatDate(style);
    text += L" ";
    text += FormatTime(precision, force24);
    return text;
}

bool XpDateTime::Split(double days, int* year, int* month, int* day, int* hour, int* minute,
                       int* second, int* weekday)
{
    if (!IsInRange(days))
        return false;
    const TimeOfDay time = SplitTimeOfDay(days);
    // The cast truncates toward zero, which is the encoded day for negative values too: -1.25 is
    // day -1, where floor would give -2.
    int64_t dayNumber = static_cast<int64_t>(days);
    if (time.carriedToNextDay)
        ++dayNumber;
    const int64_t a = dayNumber + kDaysToEpoch;
    const CalendarDay date = SplitDayCount(a);
    *year = date.year;
    *month = date.month;
    *day = date.day;
    *hour = time.hour;
    *minute = time.minute;
    *second = time.second;
    *weekday = static_cast<int>((a - 1) % 7);
    return true;
}

bool XpDateTime::Compose(int year, int month, int day, int hour, int minute, int second,
                         double* days)
{
    if (year > 9999 || month < 1 || month > 12 || day < 1 || day > XpDaysInMonth(year, month))
        return false;
    // Negative times fail through the unsigned comparison, as they always have.
    if (static_cast<unsigned>(hour) > 23 || static_cast<unsigned>(minute) > 59 ||
        static_cast<unsigned>(second) > 59)
        return false;
    const int64_t y = year;
    // The divisions count the leap days up to and including this year's. For 2000-01-01 the sum is
    // 730486; the correction for January and February makes it 730485, and less the epoch it is
    // day 36526.
    int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[month - 1] + day;
    if (XpIsLeapYear(year) && month <= 2)
        --n;
    n -= kDaysToEpoch;
    // Before day 0 the time is subtracted, so that the integer part stays the day: 1899-12-29
    // 06:00 is n = -1, t = 0.25, giving -1.25.
    const double t = (hour * 3600 + minute * 60 + second) * kOneSecondInDays;
    *days = n >= 0 ? static_cast<double>(n) + t : static_cast<double>(n) - t;
    return true;
}

double XpDateTime::DateToDouble(double days)
{
    if (days >= 0)
        return days;
    // Mirrors the fraction around the day's midnight: -1.25 has c = -1 and becomes -0.75, six
    // hours after -1.
    const double c = std::ceil(days);
    return c + (c - days);
}

double XpDateTime::DoubleToDate(double continuous)
{
    if (continuous >= 0)
        return continuous;
    // The reverse step: -0.75 has f = -1 and becomes -1.25. Whole days stay unchanged.
    const double f = std::floor(continuous);
    return f + (f - continuous);
}
