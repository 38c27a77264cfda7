/*
 * Collects the distinct biases of the machine's time zones and offers helpers for bias text and
 * settings. Load passes each readable record through ReadZone to AddZone, and Finish sorts once
 * all are in; whoever calls AddZone directly must call Finish afterwards to restore the order. The
 * two lists are shared by the whole process and have no lock, and the getters return references to
 * them, so later changes show through.
 */
#include "shell/TimeZoneLists.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/XpRegistry.h"
#include "foundation/XpTimeZone.h"
#include "shell/SettingsKey.h"
#include "shell/XfStrings.h"

namespace
{

// A static inside the function is built on first use, so the list exists even for a caller that
// runs during static initialisation.
std::vector<int>& Standard()
{
    static std::vector<int> list;
    return list;
}

std::vector<int>& Zone()
{
    static std::vector<int> list;
    return list;
}

void AddUnique(std::vector<int>& list, int value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

void SortDescending(std::vector<int>& list)
{
    std::sort(list.begin(), list.end(), [](int a, int b) { return a > b; });
}

int32_t ReadInt32(const uint8_t* bytes)
{
    // Assembled unsigned, so that the top byte can be shifted without signed overflow: C4 FF FF FF
    // becomes 0xFFFFFFC4, which is -60.
    uint32_t value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                     uint32_t(bytes[3]) << 24;
    return int32_t(value);
}

// The record is the system's 44-byte time-zone information: Bias, StandardBias and
// DaylightBias (little-endian int32) followed by the two transition dates.
bool ReadZone(XpRegistry* zones, const XpString& name)
{
    XpRegistry* zone = zones->OpenSubKey(name, XP_REG_ACCESS_READ);
    if (zone == nullptr)
        return false;
    uint8_t tzi[44] = {};
    uint32_t size = sizeof tzi;
    // The three biases fill the first 12 bytes and the dates are not used, so a shorter record
    // that still holds the biases is accepted.
    const bool read = zone->GetBinary(L"TZI", tzi, &size) && size >= 12;
    XpRegistry::Release(zone);
    if (read)
        TimeZoneLists::AddZone(ReadInt32(tzi), ReadInt32(tzi + 8));
    return read;
}

XpRegistry* OpenSettings()
{
    return OpenSettingsKey(false);
}

} // namespace

const wchar_t* const TimeZoneLists::kTimeZonesKey =
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";

bool TimeZoneLists::Load()
{
    XpRegistry* zones = XpRegistry::OpenKey(kTimeZonesKey, XP_REG_ROOT_MACHINE, XP_REG_ACCESS_READ);
    if (zones == nullptr)
        return false;
    // A zone without a readable record is passed over; it does not make Load fail.
    for (const XpString& name : zones->EnumSubKeys())
        ReadZone(zones, name);
    XpRegistry::Release(zones);
    Finish();
    return true;
}

void TimeZoneLists::Clear()
{
    Standard().clear();
    Zone().clear();
}

const std::vector<int>& TimeZoneLists::StandardBiasList()
{
    return Standard();
}

const std::vector<int>& TimeZoneLists::ZoneBiasList()
{
    return Zone();
}

void TimeZoneLists::AddZone(int bias, int daylightBias)
{
    AddUnique(Zone(), bias);
    AddUnique(Standard(), bias);
    // The daylight value is relative to the bias: -60 with -60 puts -60 and -120 into the zone
    // list. A zone with 0 adds nothing further here.
    AddUnique(Zone(), bias + daylightBias);
}

void TimeZoneLists::Finish()
{
    SortDescending(Standard());
    SortDescending(Zone());
}

XpString FormatUtcBias(int biasMinutes)
{
    XpString text = XfGetString(L"Strings/CoordinatedUniversalTime");
    if (biasMinutes == 0)
        return text;
    const int magnitude = biasMinutes < 0 ? -biasMinutes : biasMinutes;
    // The bias is what must be added to local time to get UTC, so the shown sign is the opposite:
    // -330 gives '+', 5 and 30.
    const wchar_t sign = biasMinutes < 0 ? L'+' : L'-';
    text += XfFormatString(L"StringFormat/BiasTime", sign, magnitude / 60, magnitude % 60);
    return text;
}

bool ReadUseDaylightBias()
{
    XpRegistry* settings = OpenSettings();
    if (settings == nullptr)
        return false;
    const bool use = settings->GetDword(L"UseDaylightBias", 0) != 0;
    XpRegistry::Release(settings);
    return use;
}

int ReadDefaultBias()
{
    XpRegistry* settings = OpenSettings();
    // Presence is tested separately because 0 is a valid bias and must not be taken for a missing
    // value.
    if (settings != nullptr && settings->HasValue(L"DefaultBias"))
    {
        // The registry holds the number unsigned; the cast brings negative biases back, 0xFFFFFFC4
        // as -60.
        const int bias = int(int32_t(settings->GetDword(L"DefaultBias", 0)));
        XpRegistry::Release(settings);
        return bias;
    }
    if (settings != nullptr)
        XpRegistry::Release(settings);
    return XpGetStandardBiasNow();
}
