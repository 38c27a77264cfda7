#pragma once

#include <cstdint>
#include <string>

#include "cartela/TimedGeoPosition.h"

// The description of one log track as the library keeps it and draws it.
struct LogTrackInfo
{
    // 2 << 16 | counter.
    int32_t id = 0;
    // First and last stored point, set when the points are encoded.
    TimedGeoPosition start;
    TimedGeoPosition end;
    // The points and their zoom levels in the encoded-polyline text; empty until encoded.
    std::wstring encodedPoints;
    std::wstring encodedLevels;
    std::wstring name;
};
