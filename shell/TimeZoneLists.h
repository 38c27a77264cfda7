#pragma once
// The bias values (minutes, UTC = local time + bias) of every time zone the machine
// knows, read once at start-up from the machine hive's "Time Zones" table, and the
// helpers the time-zone dialogs build on. Both lists hold each value once, in
// descending order (ascending UTC offset).
#include "foundation/XpString.h"
#include <vector>

class TimeZoneLists
{
public:
    // The key under the machine hive that holds one sub-key per zone with its "TZI".
    static const wchar_t* const kTimeZonesKey;

    // Reads the table; false (lists left empty) when the key cannot be opened.
    static bool Load();
    static void Clear();
    // The standard bias of every zone.
    static const std::vector<int>& StandardBiasList();
    // Standard and daylight biases of every zone.
    static const std::vector<int>& ZoneBiasList();

    // Adds one zone's record to the lists (kept unique, not sorted).
    static void AddZone(int bias, int daylightBias);
    // Puts both lists into descending order.
    static void Finish();
};

// "UTC" followed, for a non-zero bias, by the bias as "+hh:mm"-style text of the
// strings file: '+' for a negative bias (east of Greenwich), '-' for a positive one.
XpString FormatUtcBias(int biasMinutes);
// "UseDaylightBias" of the program's settings; false when missing or 0.
bool ReadUseDaylightBias();
// "DefaultBias" of the program's settings, else the machine's current bias.
int ReadDefaultBias();
