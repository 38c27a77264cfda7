#pragma once

#include <cstdint>

// One signed position in arc-minutes (east longitude and north latitude positive). The
// main program and the map library share this one declaration, so its layout binds both.
struct GeoPosition
{
    static constexpr double kInvalidLongitude = 10801.0;
    static constexpr double kInvalidLatitude = 5401.0;
    static constexpr double kLongitudeLimit = 10800.0;
    static constexpr double kLatitudeLimit = 5400.0;

    // Carried, copied and compared, never interpreted; 0 in every value the system builds.
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
    double longitude = kInvalidLongitude;
    double latitude = kInvalidLatitude;

    GeoPosition() = default;
    GeoPosition(double longitudeMinutes, double latitudeMinutes)
        : longitude(longitudeMinutes), latitude(latitudeMinutes)
    {
    }

    void SetInvalid() { *this = GeoPosition(); }

    // Both bounds inclusive; the invalid marker fails because 10801 > 10800. NaN fails too.
    bool IsValid() const
    {
        return longitude >= -kLongitudeLimit && longitude <= kLongitudeLimit &&
               latitude >= -kLatitudeLimit && latitude <= kLatitudeLimit;
    }

    void CopyFrom(const GeoPosition& other) { *this = other; }

    // Exact: both flags and both doubles, no tolerance.
    bool operator==(const GeoPosition& other) const = default;
};
