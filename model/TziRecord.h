#pragma once
// The time-zone rule as the system stores it for every zone ("TZI"); the application shell
// reads one per zone for its time-zone lists.

#include <cstdint>

// Calendar fields of a rule's change date, 16 bytes as the stored value lays them out.
struct TziSystemTime
{
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};
static_assert(sizeof(TziSystemTime) == 16);

struct TziRecord
{
    int32_t bias = 0;         // minutes, UTC = local + bias
    int32_t standardBias = 0; // added to the bias in standard time
    int32_t daylightBias = 0; // added to the bias in daylight time
    TziSystemTime standardDate;
    TziSystemTime daylightDate;
};
static_assert(sizeof(TziRecord) == 44);
