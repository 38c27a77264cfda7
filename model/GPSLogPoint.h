#pragma once
// One point of a GPS log: as read from the log file, as the matching strategy derives it,
// and as every content keeps its matched point. Copied by value; the satellites text is
// shared by reference count.

#include <cstdint>

#include "cartela/GeoPosition.h"
#include "foundation/XpString.h"

// Time, hemispheres and unsigned coordinates as the logger writes them.
struct GPSLogPosition
{
    double time = 0.0;      // UTC day number; 0 when the logged date was not valid
    uint8_t west = 0;       // 1: west longitude
    double longitude = 0.0; // unsigned arc-minutes
    uint8_t south = 0;      // 1: south latitude
    double latitude = 0.0;  // unsigned arc-minutes
    uint8_t status = 1;     // 1: fix valid, 0: void

    double SignedLongitude() const { return west ? -longitude : longitude; }
    double SignedLatitude() const { return south ? -latitude : latitude; }
    // Flags 0 and the signed coordinates, the form the map library takes.
    GeoPosition ToGeoPosition() const { return GeoPosition(SignedLongitude(), SignedLatitude()); }
};

class GPSLogPoint
{
public:
    enum Kind : int32_t
    {
        kRead = 0,    // as read from the log file
        kDerived = 1, // interpolated, or an end point taken for a time just outside the log
        kExact = 3,   // a logged point matched to the second
    };

    enum FixMode : int32_t
    {
        kNoFix = 0,
        kFix2D = 2,
        kFix3D = 3,
    };

    int32_t kind = kRead;
    GPSLogPosition position;
    double altitude = 0.0; // metres
    int32_t fixMode = kNoFix;
    double dop = 0.0;    // PDOP for a 3D fix, HDOP for a 2D fix
    float speed = 0.0f;  // km/h
    float course = 0.0f; // degrees, true track
    int32_t differential = 0;
    // Count in view, then ",id,elevation,azimuth,snr" per satellite; empty until a
    // complete satellite set has been read.
    XpString satellites;
};
