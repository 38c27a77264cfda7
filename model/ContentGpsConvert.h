#pragma once
// The conversions between a matched log point, the EXIF GPS record and the Geolocation
// values of a metadata document. They differ on purpose: the point-to-EXIF one takes
// the reference letters from the point's flags and writes the version, datum, time and
// status only for matched points; the value-based one takes the letters from the sign,
// always writes the datum and writes each measure only when it is set.

#include "media/GpsTagValues.h"

class GPSLogPoint;
class XpGPSInfo;

// Whether the position being written was set by hand (then no altitude is written: the
// logged altitude belongs to another place).
void SetGpsPositionSetByHand(bool byHand);
bool IsGpsPositionSetByHand();

// A matched point into EXIF GPS values (stills); setByHand as above.
void FillGpsInfoFromPoint(const GPSLogPoint& point, bool setByHand, XpGPSInfo* info);
// A matched point into Geolocation values in degrees (movies and raw files).
void PointToGpsTagValues(const GPSLogPoint& point, bool setByHand, GpsTagValues* values);
// Geolocation values read from a document into an EXIF GPS record.
void GpsTagValuesToGpsInfo(const GpsTagValues& values, XpGPSInfo* info);

// Splits arc-minutes into degrees, minutes and thousandths of seconds, as the three
// rationals of GPSLatitude / GPSLongitude take them.
void SplitArcMinutes(double arcMinutes, uint32_t* degrees, uint32_t* minutes,
                     uint32_t* milliSeconds);
