#include "foundation/XpTimeZone.h"

#include <ctime>

int XpGetStandardBias()
{
    tzset();
    // glibc's timezone is seconds west of UTC: the same sign as the bias.
    return static_cast<int>(timezone / 60);
}

int XpGetStandardBiasNow()
{
    const time_t now = time(nullptr);
    struct tm local = {};
    if (localtime_r(&now, &local) == nullptr)
        return 0;
    // The standard bias: daylight saving adds its hour on top of it.
    return int(-(local.tm_gmtoff / 60)) + (local.tm_isdst > 0 ? 60 : 0);
}
