#include "foundation/XpDateTimeSpan.h"

namespace
{
constexpr double kHalfSecondInDays = 5.787037037037037e-6;
}

XpDateTimeSpan::XpDateTimeSpan(double days) : m_days(days)
{
    CheckRange();
}

void XpDateTimeSpan::SetSpan(int days, int hours, int minutes, int seconds)
{
    m_days = days + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
    m_valid = true;
    CheckRange();
}

void XpDateTimeSpan::CheckRange()
{
    if (!(m_days >= -kMaxDays && m_days <= kMaxDays))
        m_valid = false;
}

int64_t XpDateTimeSpan::GetTotalSeconds() const
{
    const double shifted = m_days >= 0 ? m_days + kHalfSecondInDays : m_days - kHalfSecondInDays;
    return static_cast<int64_t>(shifted * 86400.0);
}
