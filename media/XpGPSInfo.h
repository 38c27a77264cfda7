#pragma once
// The 31 values of the EXIF GPS IFD (tags 0 to 30), each with its own set flag: the unit
// in which GPS data travel through the program.

#include "foundation/XpError.h"
#include "media/XpGPSElement.h"

class XpTiffTagIFD;

class XpGPSInfo
{
public:
    XpGPSInfo() = default;
    XpGPSInfo(const XpGPSInfo&) = delete;
    XpGPSInfo& operator=(const XpGPSInfo&) = delete;

    // Clears every value, then sets those the GPS IFD provides. Never fails: missing or
    // too short entries leave their values not set.
    void ReadFromIFD(const XpTiffTagIFD& ifd);
    // Stores every set value as one entry (replacing an entry of the same tag); values
    // not set leave the IFD's entries alone. 0 or XP_E_OUT_OF_MEMORY.
    XpError WriteToIFD(XpTiffTagIFD& ifd) const;
    void Clear();

    XpGPSVer GPSVersionID;
    XpGPSRef GPSLatitudeRef;
    XpGPSRational3 GPSLatitude;
    XpGPSRef GPSLongitudeRef;
    XpGPSRational3 GPSLongitude;
    XpGPSRef GPSAltitudeRef;
    XpGPSRational GPSAltitude;
    XpGPSRational3 GPSTimeStamp;
    XpGPSAnyString GPSSatellites;
    XpGPSRef GPSStatus;
    XpGPSRef GPSMeasureMode;
    XpGPSRational GPSDOP;
    XpGPSRef GPSSpeedRef;
    XpGPSRational GPSSpeed;
    XpGPSRef GPSTrackRef;
    XpGPSRational GPSTrack;
    XpGPSRef GPSImgDirectionRef;
    XpGPSRational GPSImgDirection;
    XpGPSAnyString GPSMapDatum;
    XpGPSRef GPSDestLatitudeRef;
    XpGPSRational3 GPSDestLatitude;
    XpGPSRef GPSDestLongitudeRef;
    XpGPSRational3 GPSDestLongitude;
    XpGPSRef GPSDestBearingRef;
    XpGPSRational GPSDestBearing;
    XpGPSRef GPSDestDistanceRef;
    XpGPSRational GPSDestDistance;
    XpGPSUndef GPSProcessingMethod;
    XpGPSUndef GPSAreaInformation;
    XpGPSDateStamp GPSDateStamp;
    XpGPSShort GPSDifferential;

private:
    XpGPSRef* RefOf(uint16_t tag);
    const XpGPSRef* RefOf(uint16_t tag) const;
    XpGPSRational* RationalOf(uint16_t tag);
    const XpGPSRational* RationalOf(uint16_t tag) const;
    XpGPSRational3* Rational3Of(uint16_t tag);
    const XpGPSRational3* Rational3Of(uint16_t tag) const;
};
