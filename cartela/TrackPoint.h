#pragma once

#include "cartela/GeoPosition.h"

// One stored point of a log track. The time is only ever compared for exact equality.
struct TrackPoint
{
    double time = 0.0;
    GeoPosition position;
};
