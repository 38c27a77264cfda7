/*
 * Builds the comparison as plain text: Build sets each value cell to the unknown text, lets the
 * file record and the log point overwrite the cells they can supply, and then compares the two
 * columns. Coordinates in both columns go through the same template, FillTemplate and SecondsText,
 * because a difference in formatting alone would count as a change. A Context carries the borrowed
 * records and the flags worked out from the point to the helpers, which return early to leave a
 * cell at the unknown text.
 */
#include "ui/GpsTagTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <string>

#include "foundation/XpDateTime.h"
#include "foundation/XpUtf16.h"
#include "media/XpGPSInfo.h"
#include "model/GPSLogPoint.h"
#include "shell/XfStrings.h"

namespace
{

XpString Text(const wchar_t* key)
{
    return XfGetString(XpString(key));
}

XpString Choice(const wchar_t* key, const XpString& choice)
{
    return XfGetChoiceString(XpString(key), choice);
}

XpString Letter(uint16_t code)
{
    const wchar_t letter[2] = {static_cast<wchar_t>(code), 0};
    return XpString(letter);
}

XpString Number(long long value)
{
    return XpString(std::to_wstring(value).c_str());
}

// Whole part of a non-negative value for display; values beyond any real coordinate or
// time are clamped instead of overflowing an int.
long long Whole(double value)
{
    // Written as a negated comparison so that a NaN also gives 0; converting one to an integer
    // would be undefined.
    if (!(value > 0))
        return 0;
    return value >= 9.0e15 ? 9000000000000000LL : static_cast<long long>(value);
}

int ToInt(double value)
{
    // A NaN fails the first comparison and comes out as INT_MIN, as does a value that is too
    // small; one too large gives INT_MAX. The cast below is reached only with a value that an int
    // can hold.
    if (!(value > INT_MIN) || !(value < INT_MAX))
        return value > 0 ? INT_MAX : INT_MIN;
    return static_cast<int>(value);
}

XpString FormatDouble(const XpString& format, double value)
{
    XpString text;
    text.Format(format.GetString(), value);
    return text;
}

// Moves whole sixties from the lower unit into the higher one; the values are never
// negative (they come from unsigned rationals).
void Carry(double* lower, double* higher)
{
    if (*lower >= 60)
    {
        const double whole = std::floor(*lower / 60);
        *lower -= whole * 60;
        *higher += whole;
    }
}

struct Sexagesimal
{
    double high = 0;
    double middle = 0;
    double low = 0;
};

// Turns three rationals into degrees or hours, minutes and seconds, and fails if the value can't
// be read or a denominator is zero. The fraction of each part is also pushed down a unit: 35/1,
// 4130/100, 0/1 gives 41.3 minutes, whose 0.3 becomes 18 seconds. The higher parts keep their
// fractions, so callers use just the whole part of them.
bool ReadSexagesimal(const XpGPSRational3& value, Sexagesimal* out)
{
    uint32_t n1 = 0, d1 = 0, n2 = 0, d2 = 0, n3 = 0, d3 = 0;
    if (!value.Get(&n1, &d1, &n2, &d2, &n3, &d3) || d1 == 0 || d2 == 0 || d3 == 0)
        return false;
    out->high = static_cast<double>(n1) / d1;
    out->middle = static_cast<double>(n2) / d2 + (out->high - std::floor(out->high)) * 60;
    out->low = static_cast<double>(n3) / d3 + (out->middle - std::floor(out->middle)) * 60;
    // Seconds go first: their carry can lift the minutes to 60, which the second call then passes
    // on.
    Carry(&out->low, &out->middle);
    Carry(&out->middle, &out->high);
    return true;
}

// File latitude or longitude: the degree template with "%1" still in it, or empty.
XpString RationalDegreesText(const XpGPSRational3& value, const XpString& degreeFormat)
{
    Sexagesimal parts;
    if (!ReadSexagesimal(value, &parts))
        return XpString();
    // Unlike the new column, a seconds text printed as "60" is not carried here.
    const XpString values[4] = {XpString(L"%1"), Number(Whole(parts.high)),
                                Number(Whole(parts.middle)), GpsTagTable::SecondsText(parts.low)};
    // Putting "%1" in for itself keeps the placeholder, which FileCoordinate fills with the unit
    // in a second pass.
    return GpsTagTable::FillTemplate(degreeFormat, values, 4);
}

struct Context
{
    const XpGPSInfo* file;
    const GPSLogPoint* point;
    bool setByHand;
    bool hasPosition;
    bool logged;
    XpString missing;
    XpString degreeFormat;
};

void FileCoordinate(const XpGPSRef& ref, const XpGPSRational3& value, const wchar_t* unitKey,
                    const Context& c, XpString* cell)
{
    const XpString text = RationalDegreesText(value, c.degreeFormat);
    if (text.IsEmpty())
        return;
    uint16_t letter = 0;
    // Without a readable reference the unit becomes empty text, so the degrees still show but
    // carry no direction.
    const XpString unit = ref.Get(&letter) ? Choice(unitKey, Letter(letter)) : XpString();
    *cell = GpsTagTable::FillTemplate(text, &unit, 1);
}

void NewCoordinate(double arcMinutes, bool negative, const wchar_t* positiveKey,
                   const wchar_t* negativeKey, const Context& c, XpString* cell)
{
    if (!c.hasPosition && !c.setByHand)
        return;
    const XpString unit = Text(negative ? negativeKey : positiveKey);
    *cell = GpsTagTable::FillTemplate(GpsTagTable::MinutesDegreesText(arcMinutes, c.degreeFormat),
                                      &unit, 1);
}

// A value that can't be read leaves the cell as it was. A zero denominator still fills the
// template, with both parts empty, so the cell then shows just the template's fixed text.
void AngleText(const XpGPSRef& ref, const XpGPSRational& value, XpString* cell)
{
    uint32_t n = 0, d = 0;
    if (!value.Get(&n, &d))
        return;
    uint16_t code = 'T';
    if (!ref.Get(&code))
        code = 'T';
    XpString parts[2];
    if (d != 0)
    {
        parts[0] = Choice(L"GPSList/unit/track", Letter(code));
        parts[1] = FormatDouble(XpString(L"%.2lf"), static_cast<double>(n) / d);
    }
    *cell = GpsTagTable::FillTemplate(Text(L"StringFormat/Angle"), parts, 2);
}

// "%d:%d:%d" as sscanf reads it: what cannot be read stays 0.
void ReadDate(const XpString& text, int parts[3])
{
    // The text "2024:05:17" gives 2024, 5 and 17, while "2024-05" sets just the first part,
    // because the dash is no colon. Parts not reached keep the caller's zeros.
    const wchar_t* p = text.GetString();
    for (int i = 0; i < 3; ++i)
    {
        while (std::iswspace(*p))
            ++p;
        bool negative = false;
        if (*p == L'-' || *p == L'+')
            negative = *p++ == L'-';
        if (!std::iswdigit(*p))
            return;
        long long value = 0;
        while (std::iswdigit(*p))
        {
            // Clamped at every digit, so a long run of digits can't overflow before the cast to
            // int.
            value = std::min<long long>(value * 10 + (*p++ - L'0'), INT_MAX);
        }
        parts[i] = static_cast<int>(negative ? -value : value);
        if (i < 2 && *p++ != L':')
            return;
    }
}

// The time decides whether the cell is filled at all. An empty date text leaves zeros for year,
// month and day, and the result then depends on how XpDateTime takes them.
void FileDateTime(const Context& c, XpString* cell)
{
    Sexagesimal time;
    if (!ReadSexagesimal(c.file->GPSTimeStamp, &time))
        return;
    XpString dateText;
    c.file->GPSDateStamp.Get(&dateText);
    int date[3] = {0, 0, 0};
    ReadDate(dateText, date);
    XpDateTime stamp;
    stamp.SetParts(date[0], date[1], date[2], ToInt(time.high), ToInt(time.middle),
                   ToInt(time.low));
    // A date or time the calendar refuses formats as an invalid time does.
    *cell = stamp.Format(0, 2, false);
}

// Returns the unknown text both for an unset value and for one UndefinedText can't decode, so an
// unreadable value looks the same as an absent one.
XpString UndefinedCell(const XpGPSUndef& value, const XpString& missing)
{
    XpString text;
    if (!value.IsSet() ||
        !GpsTagTable::UndefinedText(value.GetBytes(), value.GetByteCount(), &text))
        return missing;
    return GpsTagTable::BlankControls(text);
}

void FillFileColumn(const Context& c, GpsTagTable::Rows& rows)
{
    const XpGPSInfo& f = *c.file;
    uint8_t version[4] = {};
    if (f.GPSVersionID.Get(version))
    {
        rows[0].fileText.Format(L"%d.%d.%d.%d", static_cast<int>(version[0]),
                                static_cast<int>(version[1]), static_cast<int>(version[2]),
                                static_cast<int>(version[3]));
    }
    FileCoordinate(f.GPSLatitudeRef, f.GPSLatitude, L"GPSList/unit/latitude", c, &rows[1].fileText);
    FileCoordinate(f.GPSLongitudeRef, f.GPSLongitude, L"GPSList/unit/longitude", c,
                   &rows[2].fileText);
    uint32_t n = 0, d = 0;
    if (f.GPSAltitude.Get(&n, &d) && d != 0)
    {
        // An absent reference counts as 0, so only an explicit 1 turns the altitude negative:
        // 125/10 with reference 1 gives -12.5.
        uint16_t ref = 0;
        if (!f.GPSAltitudeRef.Get(&ref))
            ref = 0;
        const double metres = static_cast<double>(n) / d;
        rows[3].fileText =
            FormatDouble(Text(L"StringFormat/Altitude"), ref == 1 ? -metres : metres);
    }
    FileDateTime(c, &rows[4].fileText);
    XpString text;
    if (f.GPSSatellites.Get(&text))
        rows[5].fileText = GpsTagTable::BlankControls(text);
    // This variable is reused by the rows below, which is why speed and distance set K themselves
    // when their own reference is absent; otherwise the mode's letter could be taken as a unit.
    uint16_t letter = 0;
    if (f.GPSStatus.Get(&letter))
        rows[6].fileText = Choice(L"GPSList/unit/status", Letter(letter));
    if (f.GPSMeasureMode.Get(&letter))
        rows[7].fileText = Choice(L"GPSList/unit/mode", Letter(letter));
    if (f.GPSDOP.Get(&n, &d) && d != 0)
        rows[8].fileText = FormatDouble(XpString(L"%.1lf"), static_cast<double>(n) / d);
    // An unguarded division would print an infinite or undefined speed: a zero
    // denominator leaves the value missing like the other rationals.
    if (f.GPSSpeed.Get(&n, &d) && d != 0)
    {
        if (!f.GPSSpeedRef.Get(&letter))
            letter = 'K';
        rows[9].fileText =
            FormatDouble(Choice(L"GPSList/unit/speed", Letter(letter)), static_cast<double>(n) / d);
    }
    AngleText(f.GPSTrackRef, f.GPSTrack, &rows[10].fileText);
    AngleText(f.GPSImgDirectionRef, f.GPSImgDirection, &rows[11].fileText);
    if (f.GPSMapDatum.Get(&text))
        rows[12].fileText = text;
    FileCoordinate(f.GPSDestLatitudeRef, f.GPSDestLatitude, L"GPSList/unit/latitude", c,
                   &rows[13].fileText);
    FileCoordinate(f.GPSDestLongitudeRef, f.GPSDestLongitude, L"GPSList/unit/longitude", c,
                   &rows[14].fileText);
    AngleText(f.GPSDestBearingRef, f.GPSDestBearing, &rows[15].fileText);
    if (f.GPSDestDistance.Get(&n, &d) && d != 0)
    {
        if (!f.GPSDestDistanceRef.Get(&letter))
            letter = 'K';
        // The quotient is an unsigned whole number here, so the distance text needs an integer
        // conversion where the speed text takes a double; 25/10 comes out as 2.
        rows[16].fileText.Format(Choice(L"GPSList/unit/distance", Letter(letter)).GetString(),
                                 n / d);
    }
    rows[17].fileText = UndefinedCell(f.GPSProcessingMethod, c.missing);
    rows[18].fileText = UndefinedCell(f.GPSAreaInformation, c.missing);
    uint16_t differential = 0;
    if (f.GPSDifferential.Get(&differential))
    {
        XpString key;
        key.Format(L"GPSList/unit/differential/%d", static_cast<int>(differential));
        rows[19].fileText = XfGetString(key);
    }
}

// Fills what the point's kind allows: version, coordinates, time, status and datum for a position,
// and the receiver's readings only for an exact match. Rows 11 and 13 to 18 have no source here
// and keep the unknown text, so a value the file carries there is normally marked as changed.
void FillNewColumn(const Context& c, GpsTagTable::Rows& rows)
{
    const GPSLogPoint& p = *c.point;
    if (c.hasPosition)
        rows[0].newText = XpString(L"2.2.0.0");
    NewCoordinate(p.position.latitude, p.position.south == 1, L"GPSList/unit/latitude/N",
                  L"GPSList/unit/latitude/S", c, &rows[1].newText);
    NewCoordinate(p.position.longitude, p.position.west == 1, L"GPSList/unit/longitude/E",
                  L"GPSList/unit/longitude/W", c, &rows[2].newText);
    // Altitude needs an exact point with a 3D fix and is dropped when the position was set by
    // hand, because the logged height belongs to the logged place.
    if (c.logged && p.fixMode == GPSLogPoint::kFix3D && !c.setByHand)
        rows[3].newText = FormatDouble(Text(L"StringFormat/Altitude"), p.altitude);
    if (c.hasPosition)
    {
        const XpDateTime time(p.position.time);
        if (time.IsValid())
            rows[4].newText = time.Format(0, 2, false);
        rows[6].newText =
            Choice(L"GPSList/unit/status", XpString(p.position.status == 1 ? L"A" : L"V"));
        rows[12].newText = XpString(L"WGS-84");
    }
    if (!c.logged)
        return;
    rows[5].newText = p.satellites;
    const XpString mode = Choice(L"GPSList/unit/mode", Number(p.fixMode));
    if (!mode.IsEmpty())
        rows[7].newText = mode;
    rows[8].newText = FormatDouble(XpString(L"%.1lf"), p.dop);
    rows[9].newText =
        FormatDouble(Choice(L"GPSList/unit/speed", XpString(L"K")), static_cast<double>(p.speed));
    const XpString angle[2] = {Text(L"GPSList/unit/track/T"),
                               FormatDouble(XpString(L"%.2f"), static_cast<double>(p.course))};
    rows[10].newText = GpsTagTable::FillTemplate(Text(L"StringFormat/Angle"), angle, 2);
    XpString key;
    key.Format(L"GPSList/unit/differential/%d", static_cast<int>(p.differential));
    rows[19].newText = XfGetString(key);
}

} // namespace

GpsTagTable::Rows GpsTagTable::Build(const XpGPSInfo* fileRecord, const GPSLogPoint* point,
                                     bool setByHand)
{
    Context c{fileRecord,
              point,
              setByHand,
              false,
              false,
              Text(L"GPSList/unknown"),
              Text(L"StringFormat/Degree")};
    c.hasPosition = point != nullptr && point->kind != GPSLogPoint::kRead;
    c.logged = point != nullptr && point->kind == GPSLogPoint::kExact;
    Rows rows;
    for (int i = 0; i < kRowCount; ++i)
    {
        XpString key;
        key.Format(L"GPSList/Item/%d", i);
        rows[i].caption = XfGetString(key);
        rows[i].fileText = c.missing;
        rows[i].newText = c.missing;
    }
    if (fileRecord != nullptr)
        FillFileColumn(c, rows);
    if (point != nullptr)
        FillNewColumn(c, rows);
    // Rows that neither side filled hold the same unknown text and so compare as unchanged.
    for (GpsTagRow& row : rows)
        row.changed = row.fileText.Compare(row.newText.GetString()) != 0;
    return rows;
}

XpString GpsTagTable::SecondsText(double seconds)
{
    XpString text = FormatDouble(XpString(L"%.1lf"), seconds);
    const int length = text.GetLength();
    // The character before the zero is tested for not being a digit rather than for a point, so a
    // comma as decimal sign is removed as well. "12.5" stays as it is.
    if (length > 2 && text[length - 1] == L'0' && !std::iswdigit(text[length - 2]))
        text = text.Left(length - 2);
    return text;
}

// 2141.5 arc-minutes become 35 degrees, 41 minutes and "30" seconds. With 2141.9995 the seconds
// are 59.97, which print as "60.0" and shorten to "60"; they are then shown as 0 and the minutes
// rise to 42. Testing the printed text catches exactly the values that rounding lifts to 60.
XpString GpsTagTable::MinutesDegreesText(double arcMinutes, const XpString& degreeFormat)
{
    const long long whole = Whole(arcMinutes);
    long long degrees = whole / 60;
    long long minutes = whole % 60;
    const double seconds =
        (arcMinutes - static_cast<double>(degrees * 60) - static_cast<double>(minutes)) * 60;
    XpString secondsText = SecondsText(seconds);
    if (secondsText.Compare(L"60") == 0)
    {
        secondsText = XpString(L"0");
        if (++minutes == 60)
        {
            ++degrees;
            minutes = 0;
        }
    }
    const XpString values[4] = {XpString(L"%1"), Number(degrees), Number(minutes), secondsText};
    return FillTemplate(degreeFormat, values, 4);
}

XpString GpsTagTable::FillTemplate(const XpString& text, const XpString* values, int count)
{
    XpString out;
    const wchar_t* p = text.GetString();
    const wchar_t* end = p + text.GetLength();
    while (p < end)
    {
        // Only digits from 1 up to count are placeholders; any other percent sign is copied
        // unchanged, including one at the very end.
        if (p[0] == L'%' && p + 1 < end && p[1] >= L'1' && p[1] < L'1' + count)
        {
            out.Append(values[p[1] - L'1']);
            p += 2;
            continue;
        }
        out.Append(*p++);
    }
    return out;
}

XpString GpsTagTable::BlankControls(const XpString& text)
{
    XpString out = text;
    for (int i = 0; i < out.GetLength(); ++i)
        if (out[i] < 32 || out[i] == 127)
            out.SetAt(i, L' ');
    return out;
}

bool GpsTagTable::UndefinedText(const uint8_t* bytes, uint32_t count, XpString* text)
{
    // Every read stays inside the value: files give no terminator and no minimum length.
    if (bytes == nullptr || count < 8)
        return false;
    // strnlen stops at the padding zero or after eight bytes, so a code without a terminator is
    // still read within bounds.
    const std::string code(reinterpret_cast<const char*>(bytes),
                           strnlen(reinterpret_cast<const char*>(bytes), 8));
    const uint8_t* data = bytes + 8;
    const uint32_t size = count - 8;
    if (code == "ASCII" || code == "JIS")
    {
        const uint32_t length =
            static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(data), size));
        *text = XpString(XpStringA(reinterpret_cast<const char*>(data), static_cast<int>(length)));
        return true;
    }
    // UNICODE data must open with a byte order mark; without one the order is unknown and the
    // value is refused.
    if (code != "UNICODE" || size < 2)
        return false;
    bool bigEndian = false;
    if (data[0] == 0xFE && data[1] == 0xFF)
        bigEndian = true;
    else if (!(data[0] == 0xFF && data[1] == 0xFE))
        return false;
    std::u16string units;
    // Starts after the mark and takes whole pairs, so an odd last byte is dropped. FE FF 00 41
    // gives the single unit 0x0041.
    for (uint32_t i = 2; i + 1 < size; i += 2)
    {
        const uint8_t a = data[i], b = data[i + 1];
        units.push_back(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
    }
    const std::wstring decoded = XpUtf16::Decode(units);
    *text = XpString(decoded.c_str(), static_cast<int>(decoded.size()));
    return true;
}
