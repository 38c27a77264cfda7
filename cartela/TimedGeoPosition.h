#pragma once

#include "cartela/GeoPosition.h"

// A position followed by the time it belongs to (a day number as the caller gives it).
struct TimedGeoPosition : GeoPosition
{
    double time = 0.0;

    TimedGeoPosition() = default;
    TimedGeoPosition(const GeoPosition& position, double when) : GeoPosition(position), time(when)
    {
    }

    GeoPosition& Position() { return *this; }
    const GeoPosition& Position() const { return *this; }
};
