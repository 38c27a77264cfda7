#pragma once
// The EXIF view of one JPEG during one read: the tag tree, used only when it has an
// Exif IFD.

#include <cstdint>

#include "foundation/XpDateTime.h"
#include "foundation/XpError.h"
#include "foundation/XpSharedPtr.h"
#include "foundation/XpString.h"
#include "media/XpTiffTagManager.h"

class XpGPSInfo;
class XpImageIo;
class XpTiffTagIFD;

class StillExifReader
{
public:
    // The tag tree of the picture through the given reader; 0, or XP_E_IMAGE_ITEM_MISSING when it
    // has no Exif IFD (or no tags at all).
    XpError Open(XpImageIo& reader, const XpString& path);
    bool IsOpen() const { return held_ != 0; }

    // The ExifVersion as a number ("0220" is 220); 0 when missing.
    int GetExifVersion() const;
    // DateTimeOriginal; false when missing or not a valid date and time.
    bool GetDateTimeOriginal(XpDateTime* time) const;
    // A MakerNote in the Exif IFD whose Make does not begin with the family's "VEMO".
    bool HasForeignMakerNote() const;
    // True and the record filled when the file has a GPS IFD.
    bool GetGpsInfo(XpGPSInfo* info) const;

private:
    const XpTiffTagIFD* MainIfd() const;
    const XpTiffTagIFD* ExifIfd() const;

    XpSharedPtr<XpTiffTagManager> tags_;
    uint8_t held_ = 0;
};

// "%d:%d:%d %d:%d:%d" of at most 19 characters into a date-time; false when it does not
// parse or is not a valid time.
bool ParseExifDateTime(const XpStringA& text, XpDateTime* time);
