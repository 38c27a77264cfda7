#pragma once
// The position values of a movie's or raw file's metadata document ("Geolocation"),
// in degrees and metres. Every field starts at the value that means "unset": an unset
// field is not written into the document, and reading leaves a field alone when its
// key is missing, so callers read into a freshly made record.

#include "foundation/XpDateTime.h"
#include "foundation/XpString.h"

struct GpsTagValues
{
    static constexpr double kUnsetCoordinate = 1000.0;
    static constexpr double kUnsetAltitude = -999999.0;
    static constexpr double kUnsetMeasure = -1.0;
    static constexpr int kUnsetDifferential = -1;

    double latitude = kUnsetCoordinate;  // negative south
    double longitude = kUnsetCoordinate; // negative west
    double altitude = kUnsetAltitude;
    XpDateTime timeStamp; // unset while not valid
    XpString satellites;
    XpString status;
    XpString measureMode;
    XpString speedRef;
    double speed = kUnsetMeasure;
    XpString trackRef;
    double track = kUnsetMeasure;
    XpString imgDirectionRef;
    double imgDirection = kUnsetMeasure;
    XpString mapDatum;
    double destLatitude = kUnsetCoordinate;
    double destLongitude = kUnsetCoordinate;
    XpString destBearingRef;
    double destBearing = kUnsetMeasure;
    XpString destDistanceRef;
    double destDistance = kUnsetMeasure;
    XpString processingMethod;
    XpString areaInformation;
    int differential = kUnsetDifferential; // set only as 0 or 1
    double reserved = kUnsetMeasure;       // carried, never written
};
