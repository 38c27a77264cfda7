// Build-time writer of the machine registry hive ("machine.reg" in the program folder).
// It carries the install values the program reads from the machine root, and the
// table of time zones, generated from the system's tz database in the layout the
// program reads: one key per zone with its 44-byte "TZI" value (biases in minutes,
// UTC = local + bias, and the yearly switch dates as day-of-week-in-month rules).
//
// Usage: make-machine-hive <output file> [zone table, default zone1970.tab]

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/XpAtomicWrite.h"
#include "foundation/XpRegistryHive.h"
#include "foundation/XpUtf16.h"
#include "foundation/XpUtf8.h"

namespace
{

const wchar_t kProgramKey[] = L"SOFTWARE\\Vemo Corporation\\Lumenade\\Trailmark";
const wchar_t kTimeZonesKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";

struct SystemTime
{
    uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
};

struct ZoneRule
{
    int32_t bias = 0;         // minutes, UTC = local + bias, standard time
    int32_t daylightBias = 0; // minutes added to bias during daylight time
    SystemTime standardDate;  // when standard time starts (local daylight time)
    SystemTime daylightDate;  // when daylight time starts (local standard time)
    std::string standardName, daylightName;
};

struct Instant
{
    long offset;
    bool dst;
    std::string abbreviation;
};

Instant At(time_t t)
{
    struct tm local
    {
    };
    localtime_r(&t, &local);
    return {local.tm_gmtoff, local.tm_isdst > 0, local.tm_zone ? local.tm_zone : ""};
}

// The rule form of a switch: month, weekday and its occurrence in the month (5 = last),
// and the wall-clock time just before the switch.
SystemTime RuleFor(time_t switchTime, long offsetBefore)
{
    time_t wall = switchTime + offsetBefore;
    struct tm t
    {
    };
    gmtime_r(&wall, &t);
    SystemTime st;
    st.month = static_cast<uint16_t>(t.tm_mon + 1);
    st.dayOfWeek = static_cast<uint16_t>(t.tm_wday);
    // A day within the last week of its month is the "last" occurrence.
    static const int daysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = daysIn[t.tm_mon] + (t.tm_mon == 1 && (t.tm_year + 1900) % 4 == 0 ? 1 : 0);
    st.day = static_cast<uint16_t>(t.tm_mday + 7 > days ? 5 : (t.tm_mday - 1) / 7 + 1);
    st.hour = static_cast<uint16_t>(t.tm_hour);
    st.minute = static_cast<uint16_t>(t.tm_min);
    return st;
}

// Finds the first second in (from, to] whose daylight flag differs from that at `from`.
time_t FindSwitch(time_t from, time_t to)
{
    const bool startDst = At(from).dst;
    while (to - from > 1)
    {
        time_t mid = from + (to - from) / 2;
        (At(mid).dst == startDst ? from : to) = mid;
    }
    return to;
}

ZoneRule RuleOfZone(const std::string& zone, int year)
{
    setenv("TZ", zone.c_str(), 1);
    tzset();
    struct tm jan
    {
    };
    jan.tm_year = year - 1900;
    jan.tm_mday = 1;
    time_t t = timegm(&jan);
    const time_t end = t + 366 * 86400;

    ZoneRule rule;
    bool haveStandard = false, haveDaylight = false;
    long standardOffset = 0, daylightOffset = 0;
    Instant previous = At(t);
    for (time_t step = t; step < end; step += 3600)
    {
        Instant now = At(step + 3600);
        if (now.dst != previous.dst)
        {
            time_t at = FindSwitch(step, step + 3600);
            if (now.dst)
                rule.daylightDate = RuleFor(at, previous.offset);
            else
                rule.standardDate = RuleFor(at, previous.offset);
        }
        (now.dst ? daylightOffset : standardOffset) = now.offset;
        (now.dst ? rule.daylightName : rule.standardName) = now.abbreviation;
        (now.dst ? haveDaylight : haveStandard) = true;
        previous = now;
    }
    if (!haveStandard)
        standardOffset = daylightOffset;
    rule.bias = static_cast<int32_t>(-standardOffset / 60);
    rule.daylightBias = haveDaylight && haveStandard
                            ? static_cast<int32_t>(-(daylightOffset - standardOffset) / 60)
                            : 0;
    if (!(haveDaylight && haveStandard))
    {
        rule.standardDate = SystemTime();
        rule.daylightDate = SystemTime();
    }
    return rule;
}

void Put32(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

void PutTime(std::vector<uint8_t>& out, const SystemTime& st)
{
    for (uint16_t v :
         {st.year, st.month, st.dayOfWeek, st.day, st.hour, st.minute, st.second, st.ms})
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
}

std::vector<uint8_t> TziBytes(const ZoneRule& rule)
{
    std::vector<uint8_t> tzi;
    Put32(tzi, rule.bias);
    Put32(tzi, 0);
    Put32(tzi, rule.daylightBias);
    PutTime(tzi, rule.standardDate);
    PutTime(tzi, rule.daylightDate);
    return tzi;
}

XpRegistryValue Text(const std::wstring& text)
{
    XpRegistryValue v{XP_REG_SZ, XpUtf16::EncodeLE(text)};
    v.data.push_back(0);
    v.data.push_back(0);
    return v;
}

void SetValue(XpRegistryHive::Key& key, const std::wstring& name, XpRegistryValue value)
{
    key.values[XpRegistryHive::Fold(name)] = {name, std::move(value)};
}

std::vector<std::string> ReadZones(const std::string& table)
{
    std::ifstream in(table);
    std::vector<std::string> zones;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string codes, coordinates, zone;
        if (fields >> codes >> coordinates >> zone)
            zones.push_back(zone);
    }
    return zones;
}

// Key names cannot hold the key separator, so "Europe/Berlin" becomes "Europe - Berlin".
std::wstring KeyNameOf(const std::string& zone)
{
    std::wstring name;
    for (wchar_t ch : XpUtf8::Decode(zone))
    {
        if (ch == L'/')
            name += L" - ";
        else
            name += ch == L'_' ? L' ' : ch;
    }
    return name;
}

std::wstring DisplayOf(const std::string& zone, int32_t bias)
{
    wchar_t prefix[32];
    int offset = -bias;
    swprintf(prefix, 32, L"(UTC%lc%02d:%02d) ", offset < 0 ? L'-' : L'+', std::abs(offset) / 60,
             std::abs(offset) % 60);
    return prefix + XpUtf8::Decode(zone);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: make-machine-hive <output> [zone table]\n";
        return 2;
    }
    const std::string table = argc > 2 ? argv[2] : "/usr/share/zoneinfo/zone1970.tab";
    std::vector<std::string> zones = ReadZones(table);
    zones.push_back("UTC");

    time_t now = time(nullptr);
    struct tm today
    {
    };
    gmtime_r(&now, &today);
    const int year = today.tm_year + 1900;

    XpRegistryHive::Key root;
    XpRegistryHive::Key& program = root.FindOrCreate(XpRegistryHive::SplitPath(kProgramKey));
    SetValue(program, L"CurrentVersion", Text(L"2.1"));
    XpRegistryHive::Key& current =
        root.FindOrCreate(XpRegistryHive::SplitPath(std::wstring(kProgramKey) + L"\\2.1"));
    // There is no update server for this program: an empty address switches template
    // updates off. An installation that has one puts its address here.
    SetValue(current, L"URL_UPDATE", Text(L""));

    XpRegistryHive::Key& zonesKey = root.FindOrCreate(XpRegistryHive::SplitPath(kTimeZonesKey));
    for (const std::string& zone : zones)
    {
        ZoneRule rule = RuleOfZone(zone, year);
        XpRegistryHive::Key& key = zonesKey.FindOrCreate({KeyNameOf(zone)});
        SetValue(key, L"TZI", {XP_REG_BINARY, TziBytes(rule)});
        SetValue(key, L"Display", Text(DisplayOf(zone, rule.bias)));
        SetValue(key, L"Std", Text(XpUtf8::Decode(rule.standardName)));
        SetValue(key, L"Dlt",
                 Text(XpUtf8::Decode(rule.daylightName.empty() ? rule.standardName
                                                               : rule.daylightName)));
    }

    if (XpWriteFileAtomically(argv[1], XpRegistryHive::Serialize(root), 0644) != XP_S_OK)
    {
        std::cerr << "make-machine-hive: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
