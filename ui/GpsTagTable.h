#pragma once
// The twenty rows of the GPS tag table: what a picture file carries in its GPS IFD beside
// what the program will write from the matched log point. Every caption, unit and format
// comes from the strings file, so the table is translated by that file alone. Pure text
// work, no window: the tag list shows what this builds.

#include <array>
#include <cstdint>

#include "foundation/XpString.h"

class GPSLogPoint;
class XpGPSInfo;

struct GpsTagRow
{
    XpString caption;
    XpString fileText;
    XpString newText;
    // The two texts differ (exact comparison): the new value is shown marked.
    bool changed = false;
};

class GpsTagTable
{
public:
    static constexpr int kRowCount = 20;
    using Rows = std::array<GpsTagRow, kRowCount>;

    // fileRecord is null when the file has no GPS IFD; setByHand is the content's flag.
    static Rows Build(const XpGPSInfo* fileRecord, const GPSLogPoint* point, bool setByHand);

    // The pieces, exposed for their own tests.
    // Seconds as "%.1lf" with a trailing ".0" removed ("12.0" -> "12").
    static XpString SecondsText(double seconds);
    // Unsigned arc-minutes as the degree template with %2, %3, %4 filled (and "%1" left).
    static XpString MinutesDegreesText(double arcMinutes, const XpString& degreeFormat);
    // Fills "%1".."%4" in one pass, so an inserted text is never searched again.
    static XpString FillTemplate(const XpString& text, const XpString* values, int count);
    // Characters below 32 and 127 become blanks.
    static XpString BlankControls(const XpString& text);
    // An EXIF UNDEFINED value (8-byte character code, then the data); false when the code
    // is unknown or the value does not hold what its code says.
    static bool UndefinedText(const uint8_t* bytes, uint32_t count, XpString* text);
};
