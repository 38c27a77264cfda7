#pragma once
// The logger's text log as the benchmarks generate it: a header line, then one fix group
// a second (GGA, GSA, two GSV, RMC, VTG) from 5 March 2008 00:00:00 UTC on, on a slow walk
// north-east from 35 deg 39 min N, 139 deg 45 min E. A log longer than a day goes on into
// the next days, so its times stay valid however many fixes it holds.
#include <chrono>
#include <cstdio>
#include <string>

namespace bench
{

// The UTC date and time `second` seconds after the log's start.
struct FixTime
{
    int year;
    unsigned month;
    unsigned day;
    int hour;
    int minute;
    int second;
};

inline FixTime TimeOfSecond(int second)
{
    using namespace std::chrono;
    const year_month_day date{sys_days{2008y / March / 5} + days{second / 86400}};
    const int inDay = second % 86400;
    return {int(date.year()), unsigned(date.month()), unsigned(date.day()),
            inDay / 3600,     inDay / 60 % 60,        inDay % 60};
}

inline std::string Sentence(const char* body)
{
    unsigned sum = 0;
    for (const char* p = body; *p != '\0'; ++p)
    {
        sum ^= static_cast<unsigned char>(*p);
    }
    char line[256];
    std::snprintf(line, sizeof line, "$%s*%02X\n", body, sum);
    return line;
}

// The position of the fix `second` seconds into the log, in 1/10000 arc-minutes.
inline long long FixLatitude(int second)
{
    return 21390000 + second * 7LL;
}
inline long long FixLongitude(int second)
{
    return 83850000 + second * 11LL;
}

inline void AppendFix(std::string& log, int second)
{
    const FixTime time = TimeOfSecond(second);
    const int hour = time.hour;
    const int minute = time.minute;
    const int sec = time.second;
    const long long lat = FixLatitude(second);
    const long long lon = FixLongitude(second);
    char position[64];
    std::snprintf(position, sizeof position, "%02lld%02lld.%04lld,N,%03lld%02lld.%04lld,E",
                  lat / 600000, lat % 600000 / 10000, lat % 10000, lon / 600000,
                  lon % 600000 / 10000, lon % 10000);
    char body[160];
    std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d.000,%s,1,08,1.2,%d.%d,M,39.5,M,,0000",
                  hour, minute, sec, position, 40 + second % 20, second % 10);
    log += Sentence(body);
    log += Sentence("GPGSA,A,3,04,05,09,12,17,20,24,28,,,,,2.1,1.2,1.7");
    log += Sentence("GPGSV,2,1,08,04,40,083,46,05,17,308,41,09,07,344,38,12,77,106,45");
    log += Sentence("GPGSV,2,2,08,17,20,230,40,20,55,045,44,24,10,190,33,28,63,291,47");
    std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d.000,A,%s,5.5,54.7,%02u%02u%02d,,,A", hour,
                  minute, sec, position, time.day, time.month, time.year % 100);
    log += Sentence(body);
    log += Sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A");
}

inline std::string LoggerLog(int fixes)
{
    std::string log = "@Dodidor/ver1.0/wgs-84/gps-tq3.0\n";
    log.reserve(static_cast<std::size_t>(fixes) * 420);
    for (int second = 0; second < fixes; ++second)
    {
        AppendFix(log, second);
    }
    return log;
}

} // namespace bench
