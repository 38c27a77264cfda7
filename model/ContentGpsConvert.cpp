/*
 * Turns a log point into EXIF GPS tags, either directly or by way of GpsTagValues, where unset
 * markers stand for absent tags. FillGpsInfoFromPoint is the direct path; PointToGpsTagValues and
 * GpsTagValuesToGpsInfo are the two halves of the other, and both paths share the small setters
 * that make rationals. The kind of the point decides how much is taken from it: coordinates alone
 * for kRead, also time and status for other kinds, and the measuring details for kExact only.
 */
#include "model/ContentGpsConvert.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/XpDateTime.h"
#include "media/XpGPSInfo.h"
#include "model/GPSLogPoint.h"

namespace
{

// The converters below get setByHand as an argument and do not look at this flag; it is atomic so
// that threads may set and read it without a lock.
std::atomic<bool> g_positionSetByHand{false};

// Values from a metadata document come from outside: a negative, huge or NaN number
// must give a well-defined rational, never an undefined conversion.
uint32_t ToUnsigned(double value)
{
    // Written as a negated test so that NaN, for which every such comparison is false, also gives
    // 0.
    if (!(value > 0.0))
        return 0;
    if (value >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

// Rounds to the nearest step of 1/scale: 12.34 with scale 10 becomes 123.9 and is cut to 123,
// stored as 123/10.
uint32_t Scaled(double value, double scale)
{
    return ToUnsigned(value * scale + 0.5);
}

void SetLatitude(XpGPSInfo* info, bool south, double arcMinutes)
{
    uint32_t degrees = 0, minutes = 0, milli = 0;
    SplitArcMinutes(arcMinutes, &degrees, &minutes, &milli);
    info->GPSLatitudeRef.Set(south ? 'S' : 'N');
    info->GPSLatitude.Set(degrees, 1, minutes, 1, milli, 1000);
}

void SetLongitude(XpGPSInfo* info, bool west, double arcMinutes)
{
    uint32_t degrees = 0, minutes = 0, milli = 0;
    SplitArcMinutes(arcMinutes, &degrees, &minutes, &milli);
    info->GPSLongitudeRef.Set(west ? 'W' : 'E');
    info->GPSLongitude.Set(degrees, 1, minutes, 1, milli, 1000);
}

void SetAltitude(XpGPSInfo* info, double altitude)
{
    // The sign lives in the reference alone, 1 meaning below sea level: -12.34 is stored as
    // reference 1 and 123/10.
    info->GPSAltitudeRef.Set(altitude >= 0.0 ? 0 : 1);
    info->GPSAltitude.Set(Scaled(std::fabs(altitude), 10.0), 10);
}

void SetTimeStamp(XpGPSInfo* info, const XpDateTime& time)
{
    if (!time.IsValid())
        return;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0;
    time.GetParts(&year, &month, &day, &hour, &minute, &second, &weekday);
    info->GPSTimeStamp.Set(uint32_t(hour), 1, uint32_t(minute), 1, uint32_t(second), 1);
    char date[32];
    // EXIF separates the date parts with colons; month and day are padded to two digits, so 7
    // becomes 07.
    std::snprintf(date, sizeof date, "%d:%02d:%02d", year, month, day);
    info->GPSDateStamp.Set(date);
}

void SetSpeed(XpGPSInfo* info, double speed)
{
    info->GPSSpeed.Set(Scaled(speed, 10.0), 10);
    // K means kilometres per hour; nothing is converted here, so the speed must already be in that
    // unit.
    info->GPSSpeedRef.Set('K');
}

void SetTrack(XpGPSInfo* info, double track)
{
    info->GPSTrack.Set(Scaled(track, 100.0), 100);
    info->GPSTrackRef.Set('T');
}

void SetMeasureDetails(const GPSLogPoint& point, bool setByHand, XpGPSInfo* info)
{
    info->GPSSatellites.SetW(point.satellites.GetString());
    if (point.fixMode == GPSLogPoint::kFix2D)
    {
        info->GPSMeasureMode.Set('2');
    }
    else if (point.fixMode == GPSLogPoint::kFix3D)
    {
        info->GPSMeasureMode.Set('3');
        // A position set by hand goes without the altitude of the log point.
        if (!setByHand)
            SetAltitude(info, point.altitude);
    }
    info->GPSDOP.Set(Scaled(point.dop, 10.0), 10);
    SetSpeed(info, point.speed);
    SetTrack(info, point.course);
    info->GPSDifferential.Set(uint16_t(point.differential));
}

} // namespace

void SetGpsPositionSetByHand(bool byHand)
{
    g_positionSetByHand = byHand;
}

bool IsGpsPositionSetByHand()
{
    return g_positionSetByHand;
}

void SplitArcMinutes(double arcMinutes, uint32_t* degrees, uint32_t* minutes,
                     uint32_t* milliSeconds)
{
    // For 2139.5 arc minutes whole is 2139, which gives 35 degrees and 39 minutes; the remaining
    // 0.5 minute times 60 is 30 seconds, returned as 30000. The hemisphere must be passed on
    // separately, since a negative input comes out as zeros.
    const uint32_t whole = ToUnsigned(arcMinutes);
    *degrees = whole / 60;
    *minutes = whole % 60;
    const double seconds = (arcMinutes - double(*degrees) * 60.0 - double(*minutes)) * 60.0;
    *milliSeconds = Scaled(seconds, 1000.0);
}

void FillGpsInfoFromPoint(const GPSLogPoint& point, bool setByHand, XpGPSInfo* info)
{
    SetLatitude(info, point.position.south == 1, point.position.latitude);
    SetLongitude(info, point.position.west == 1, point.position.longitude);
    if (point.kind == GPSLogPoint::kRead)
        return;
    info->GPSVersionID.Set(2, 2, 0, 0);
    info->GPSMapDatum.Set("WGS-84");
    SetTimeStamp(info, XpDateTime(point.position.time));
    info->GPSStatus.Set(point.position.status == 1 ? 'A' : 'V');
    if (point.kind == GPSLogPoint::kExact)
        SetMeasureDetails(point, setByHand, info);
}

// Fields that do not apply to the point are not assigned, so the structure should arrive with its
// unset markers in place.
void PointToGpsTagValues(const GPSLogPoint& point, bool setByHand, GpsTagValues* values)
{
    // Signed arc minutes become signed degrees: -2139.5 gives about -35.6583.
    values->latitude = point.position.SignedLatitude() / 60.0;
    values->longitude = point.position.SignedLongitude() / 60.0;
    if (point.kind != GPSLogPoint::kRead)
    {
        values->timeStamp = XpDateTime(point.position.time);
        if (point.position.status == 0)
            values->status = L"V";
        else if (point.position.status == 1)
            values->status = L"A";
        values->mapDatum = L"WGS-84";
    }
    if (point.kind != GPSLogPoint::kExact)
        return;
    if (point.fixMode == GPSLogPoint::kFix3D && !setByHand)
        values->altitude = point.altitude;
    values->speed = point.speed;
    values->track = point.course;
    values->differential = point.differential;
    values->satellites = point.satellites;
    // Written as a decimal number, the form that GpsTagValuesToGpsInfo compares with 2 and 3.
    values->measureMode.Format(L"%d", int(point.fixMode));
}

void GpsTagValuesToGpsInfo(const GpsTagValues& values, XpGPSInfo* info)
{
    const bool haveLatitude = values.latitude != GpsTagValues::kUnsetCoordinate;
    const bool haveLongitude = values.longitude != GpsTagValues::kUnsetCoordinate;
    // The sign goes into the reference letter and the size back to arc minutes: -35.5 becomes S
    // and 2130.
    if (haveLatitude)
        SetLatitude(info, values.latitude < 0.0, std::fabs(values.latitude) * 60.0);
    if (haveLongitude)
        SetLongitude(info, values.longitude < 0.0, std::fabs(values.longitude) * 60.0);
    if (haveLatitude && haveLongitude)
        info->GPSVersionID.Set(2, 2, 0, 0);
    const bool haveAltitude = values.altitude != GpsTagValues::kUnsetAltitude;
    if (haveAltitude)
        SetAltitude(info, values.altitude);
    const double days = values.timeStamp.GetDays();
    // Day numbers -1 and 0 both count as no time, and then no time or date tag is written.
    if (days != -1.0 && days != 0.0)
        SetTimeStamp(info, values.timeStamp);
    // Any text other than A counts as V; an empty one writes no status.
    if (values.status == L"A")
        info->GPSStatus.Set('A');
    else if (!values.status.IsEmpty())
        info->GPSStatus.Set('V');
    info->GPSMapDatum.Set("WGS-84");
    if (!values.satellites.IsEmpty())
        info->GPSSatellites.SetW(values.satellites.GetString());
    if (values.measureMode.CompareNoCase(L"2") == 0)
    {
        info->GPSMeasureMode.Set('2');
    }
    else if (values.measureMode.CompareNoCase(L"3") == 0)
    {
        info->GPSMeasureMode.Set('3');
        // A 3D fix whose altitude was left out (a position set by hand) must not gain
        // an altitude made of the "unset" marker.
        if (haveAltitude)
            SetAltitude(info, values.altitude);
    }
    if (values.speed != GpsTagValues::kUnsetMeasure)
        SetSpeed(info, values.speed);
    if (values.track != GpsTagValues::kUnsetMeasure)
        SetTrack(info, values.track);
    if (values.differential != GpsTagValues::kUnsetDifferential)
        info->GPSDifferential.Set(uint16_t(values.differential));
}
