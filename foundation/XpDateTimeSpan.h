#pragma once

// A signed length of time in days, continuous (no special encoding of negative values),
// with a valid flag for results that fell out of range.

#include <cstdint>

class XpDateTimeSpan
{
public:
    static constexpr double kMaxDays = 3615899.999988426;

    XpDateTimeSpan() = default;
    explicit XpDateTimeSpan(double days);
    virtual ~XpDateTimeSpan() = default;

    // days + hours/24 + minutes/1440 + seconds/86400; valid when in range.
    void SetSpan(int days, int hours, int minutes, int seconds);
    // Clears the valid flag when out of range; never sets it.
    void CheckRange();

    bool IsValid() const { return valid_; }
    double GetDays() const { return days_; }

    // The span in seconds, rounded to the nearest second with halves away from zero.
    int64_t GetTotalSeconds() const;

private:
    bool valid_ = true;
    double days_ = 0.0;
};
