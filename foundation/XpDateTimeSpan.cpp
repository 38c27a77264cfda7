/*
 * Keeps a day count and its valid flag in step, and rounds the count to seconds.
 */
#include "foundation/XpDateTimeSpan.h"

namespace
{
constexpr double kHalfSecondInDays = 5.787037037037037e-6;
}

XpDateTimeSpan::XpDateTimeSpan(double days) : days_(days)
{
    CheckRange();
}

void XpDateTimeSpan::SetSpan(int days, int hours, int minutes, int seconds)
{
    days_ = days + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
    // Set first because CheckRange can only clear the flag.
    valid_ = true;
    CheckRange();
}

void XpDateTimeSpan::CheckRange()
{
    // Written as a negation so that NaN, which fails both comparisons, is invalid too.
    if (!(days_ >= -kMaxDays && days_ <= kMaxDays))
        valid_ = false;
}

int64_t XpDateTimeSpan::GetTotalSeconds() const
{
    const double shifted = days_ >= 0 ? days_ + kHalfSecondInDays : days_ - kHalfSecondInDays;
    return static_cast<int64_t>(shifted * 86400.0);
}
