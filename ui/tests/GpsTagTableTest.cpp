/*
 * Checks the table of GPS tags that sets a picture's file record beside the values a log point
 * would give it. Most tests fill an XpGPSInfo or a GPSLogPoint, call Build and compare the texts
 * by row number; the rest call the text helpers directly. Row numbers are fixed positions, such as
 * 1 for latitude, 4 for date and time and 12 for the map datum. The fixture installs the strings
 * first, because the expected texts are made from their formats and unit words.
 */
#include "ui/GpsTagTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/XpDateTime.h"
#include "media/XpGPSInfo.h"
#include "model/GPSLogPoint.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

// The bars in the Degree template keep its four parts visible in the results: hemisphere, degrees,
// minutes, seconds. The distance format takes an unsigned integer and the speed formats a floating
// value, so the formats must stay in step with what the table passes to them.
const char kStrings[] = R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>GPSList</key><dict>
  <key>unknown</key><string>---</string>
  <key>Item</key><dict><key>0</key><string>Version</string><key>19</key><string>Differential</string></dict>
  <key>unit</key><dict>
    <key>latitude</key><dict><key>N</key><string>N</string><key>S</key><string>S</string></dict>
    <key>longitude</key><dict><key>E</key><string>E</string><key>W</key><string>W</string></dict>
    <key>speed</key><dict><key>K</key><string>%.1f km/h</string><key>M</key><string>%.1f mph</string><key>Other</key><string>::K</string></dict>
    <key>distance</key><dict><key>K</key><string>%u km</string><key>Other</key><string>::K</string></dict>
    <key>track</key><dict><key>T</key><string>true</string><key>M</key><string>magnetic</string><key>Other</key><string>::T</string></dict>
    <key>status</key><dict><key>A</key><string>Measuring</string><key>V</key><string>Interrupted</string></dict>
    <key>mode</key><dict><key>2</key><string>2D</string><key>3</key><string>3D</string></dict>
    <key>differential</key><dict><key>0</key><string>none</string><key>1</key><string>corrected</string></dict>
  </dict>
</dict>
<key>StringFormat</key><dict>
  <key>Degree</key><string>%1|%2|%3|%4</string>
  <key>Altitude</key><string>%.1f m</string>
  <key>Angle</key><string>%2 (%1)</string>
</dict>
</dict></plist>)";

// Returns a std::wstring so that EXPECT_EQ compares characters, not pointers, also against a plain
// wide literal.
std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), text.GetLength());
}

class GpsTagTableTest : public ::testing::Test
{
protected:
    uitest::ScopedStrings strings_{kStrings};
};

GPSLogPoint LoggedPoint()
{
    GPSLogPoint point;
    point.kind = GPSLogPoint::kExact;
    // Positions are in arc minutes: 2119.999 / 60 gives 35 degrees, and the 19.999 minutes left
    // are 19 minutes and 59.94 seconds, printed as 59.9.
    point.position.latitude = 2119.999; // 35 19' 59.9"
    point.position.longitude = 8340.0;  // 139 0' 0"
    point.position.time = XpDateTime(2023, 3, 15, 1, 2, 3).GetDays();
    point.altitude = 12.34;
    point.fixMode = GPSLogPoint::kFix3D;
    // 1.25 is exact in binary and lies halfway between 1.2 and 1.3; the expected text is the even
    // 1.2.
    point.dop = 1.25;
    point.speed = 3.5f;
    point.course = 90.0f;
    point.differential = 1;
    point.satellites = XpString(L"8,01,40,083,46");
    return point;
}

// The helper fills %2 to %4 and leaves %1 for the hemisphere. For 2159.9999 the split gives 35
// degrees, 59 minutes and 59.994 seconds; that prints as 60, so the minutes become 60 and in turn
// the degrees 36.
TEST_F(GpsTagTableTest, NewCoordinatesCarryPrintedSixtySeconds)
{
    const XpString format(L"%1|%2|%3|%4");
    struct Case
    {
        double arcMinutes;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {2119.999, L"%1|35|19|59.9"}, {2100.0, L"%1|35|0|0"},
        {2159.9999, L"%1|36|0|0"},  // seconds print as "60": into minutes, then degrees
        {2139.9999, L"%1|35|40|0"}, // into minutes only
        {0.5, L"%1|0|0|30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(W(GpsTagTable::MinutesDegreesText(c.arcMinutes, format)), c.expected)
            << c.arcMinutes;
}

TEST_F(GpsTagTableTest, FileLatitudeFromRationals)
{
    struct Case
    {
        uint32_t seconds, secondsDen;
        bool withRef;
        const wchar_t* expected;
    };
    // 6000/100 is exactly sixty seconds and moves into the minutes, while 5996/100 is 59.96 and
    // reaches 60 only in printing. A missing reference leaves its part empty, but a zero
    // denominator makes the whole value missing.
    const Case cases[] = {
        {0, 1, true, L"N|35|20|0"},       {6000, 100, true, L"N|35|21|0"},
        {5996, 100, true, L"N|35|20|60"}, // not carried in the file column
        {0, 1, false, L"|35|20|0"},       {0, 0, true, L"---"},
    };
    for (const Case& c : cases)
    {
        XpGPSInfo info;
        info.GPSLatitude.Set(35, 1, 20, 1, c.seconds, c.secondsDen);
        if (c.withRef)
            info.GPSLatitudeRef.Set('N');
        const GpsTagTable::Rows rows = GpsTagTable::Build(&info, nullptr, false);
        EXPECT_EQ(W(rows[1].fileText), c.expected) << c.seconds << "/" << c.secondsDen;
    }
}

TEST_F(GpsTagTableTest, NoFileRecordMarksExactlyTheRowsWithANewValue)
{
    const GPSLogPoint point = LoggedPoint();
    const GpsTagTable::Rows rows = GpsTagTable::Build(nullptr, &point, false);
    EXPECT_EQ(W(rows[0].caption), L"Version");
    // One entry per row, in row order. The date is compared with XpDateTime's own text, so no date
    // layout is fixed here.
    const std::vector<std::wstring> expected = {
        L"2.2.0.0",
        L"N|35|19|59.9",
        L"E|139|0|0",
        L"12.3 m",
        W(XpDateTime(2023, 3, 15, 1, 2, 3).Format(0, 2, false)),
        L"8,01,40,083,46",
        L"Measuring",
        L"3D",
        L"1.2",
        L"3.5 km/h",
        L"90.00 (true)",
        L"---",
        L"WGS-84",
        L"---",
        L"---",
        L"---",
        L"---",
        L"---",
        L"---",
        L"corrected",
    };
    for (int i = 0; i < GpsTagTable::kRowCount; ++i)
    {
        EXPECT_EQ(W(rows[i].fileText), L"---") << i;
        EXPECT_EQ(W(rows[i].newText), expected[i]) << i;
        EXPECT_EQ(rows[i].changed, expected[i] != L"---") << i;
    }
}

TEST_F(GpsTagTableTest, PositionSetByHandShowsCoordinatesButNoAltitude)
{
    GPSLogPoint point = LoggedPoint();
    // The flags change the letters to S and W; the arc minutes stay positive.
    point.position.south = 1;
    point.position.west = 1;
    GpsTagTable::Rows rows = GpsTagTable::Build(nullptr, &point, true);
    EXPECT_EQ(W(rows[1].newText), L"S|35|19|59.9");
    EXPECT_EQ(W(rows[2].newText), L"W|139|0|0");
    // The point still holds an altitude of 12.34, so the --- comes from the hand-set argument of
    // Build.
    EXPECT_EQ(W(rows[3].newText), L"---");

    // A hand-set position on a point without a log position still shows the coordinates.
    point.kind = GPSLogPoint::kRead;
    rows = GpsTagTable::Build(nullptr, &point, true);
    EXPECT_EQ(W(rows[0].newText), L"---");
    EXPECT_EQ(W(rows[1].newText), L"S|35|19|59.9");
    EXPECT_EQ(W(rows[6].newText), L"---");
}

TEST_F(GpsTagTableTest, InterpolatedPointHasNoFixData)
{
    GPSLogPoint point = LoggedPoint();
    // The other fields are still filled, so the missing rows must follow from the kind alone.
    point.kind = GPSLogPoint::kDerived;
    const GpsTagTable::Rows rows = GpsTagTable::Build(nullptr, &point, false);
    EXPECT_EQ(W(rows[0].newText), L"2.2.0.0");
    for (int row : {3, 5, 7, 8, 9, 10, 19})
        EXPECT_EQ(W(rows[row].newText), L"---") << row;
}

TEST_F(GpsTagTableTest, FileValuesFollowTheirRows)
{
    XpGPSInfo info;
    info.GPSVersionID.Set(2, 2, 0, 0);
    // An altitude reference of 1 means below sea level, hence the minus sign in -123.4.
    info.GPSAltitudeRef.Set(1);
    info.GPSAltitude.Set(1234, 10);
    // 1550/100 is 15.5 seconds, and the expected time drops the half.
    info.GPSTimeStamp.Set(12, 1, 30, 1, 1550, 100);
    info.GPSDateStamp.Set("2023:03:15");
    // Tab and 0x7f are control characters; each is shown as a blank.
    info.GPSSatellites.Set("a\tb\x7f");
    info.GPSStatus.Set('V');
    info.GPSMeasureMode.Set('2');
    info.GPSDOP.Set(25, 10);
    info.GPSSpeedRef.Set('M');
    info.GPSSpeed.Set(10, 4);
    info.GPSTrack.Set(4500, 100);
    info.GPSImgDirectionRef.Set('M');
    info.GPSImgDirection.Set(1, 0);
    info.GPSMapDatum.Set("TOKYO");
    info.GPSDestDistance.Set(7, 2);
    // Zero is a real value here and has its own word, unlike an absent tag.
    info.GPSDifferential.Set(0);
    const GpsTagTable::Rows rows = GpsTagTable::Build(&info, nullptr, false);
    EXPECT_EQ(W(rows[0].fileText), L"2.2.0.0");
    EXPECT_EQ(W(rows[3].fileText), L"-123.4 m");
    EXPECT_EQ(W(rows[4].fileText), W(XpDateTime(2023, 3, 15, 12, 30, 15).Format(0, 2, false)));
    EXPECT_EQ(W(rows[5].fileText), L"a b ");
    EXPECT_EQ(W(rows[6].fileText), L"Interrupted");
    EXPECT_EQ(W(rows[7].fileText), L"2D");
    EXPECT_EQ(W(rows[8].fileText), L"2.5");
    EXPECT_EQ(W(rows[9].fileText), L"2.5 mph");
    EXPECT_EQ(W(rows[10].fileText), L"45.00 (true)"); // reference defaults to T
    EXPECT_EQ(W(rows[11].fileText), L" ()");          // zero denominator: empty parts
    EXPECT_EQ(W(rows[12].fileText), L"TOKYO");
    EXPECT_EQ(W(rows[16].fileText), L"3 km"); // unsigned integer division
    EXPECT_EQ(W(rows[19].fileText), L"none");
    for (const GpsTagRow& row : rows)
        EXPECT_EQ(row.changed, W(row.fileText) != W(row.newText));
}

TEST_F(GpsTagTableTest, BrokenFileValuesStayMissing)
{
    XpGPSInfo info;
    info.GPSSpeed.Set(10, 0); // would divide by zero
    info.GPSAltitude.Set(5, 0);
    info.GPSTimeStamp.Set(99, 1, 0, 1, 0, 1); // hour 99: not a time
    info.GPSDateStamp.Set("2023:03:15");
    // 4,000,000,000 fits an unsigned 32-bit number but not a signed one, and sixty times it fits
    // neither.
    info.GPSDestLatitude.Set(4000000000u, 1, 4000000000u, 1, 4000000000u, 1);
    const GpsTagTable::Rows rows = GpsTagTable::Build(&info, nullptr, false);
    EXPECT_EQ(W(rows[9].fileText), L"---");
    EXPECT_EQ(W(rows[3].fileText), L"---");
    // Both the date and the time tag are present, so the row shows what XpDateTime prints for an
    // impossible hour and not ---.
    XpDateTime invalid;
    invalid.SetParts(2023, 3, 15, 99, 0, 0);
    EXPECT_EQ(W(rows[4].fileText), W(invalid.Format(0, 2, false)));
    EXPECT_NE(W(rows[4].fileText), L"---");
    EXPECT_FALSE(rows[13].fileText.IsEmpty()); // huge but finite: shown, no overflow
}

// Builds a value with an eight-byte character code in front: UNICODE gets one zero byte of
// padding, JIS five. No terminator is added to the data, so a reader has to go by the length.
std::vector<uint8_t> Undefined(const char* code, std::initializer_list<uint8_t> data)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(8 + data.size());
    const size_t length = std::strlen(code);
    for (size_t i = 0; i < 8; ++i)
        bytes.push_back(i < length ? static_cast<uint8_t>(code[i]) : 0);
    for (uint8_t byte : data)
        bytes.push_back(byte);
    return bytes;
}

TEST_F(GpsTagTableTest, UndefinedTextsReadOnlyInsideTheirValue)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"little endian", Undefined("UNICODE", {0xFF, 0xFE, 'H', 0, 'i', 0}), true, L"Hi"},
        {"big endian", Undefined("UNICODE", {0xFE, 0xFF, 0, 'H', 0, 'i'}), true, L"Hi"},
        {"odd byte dropped", Undefined("UNICODE", {0xFF, 0xFE, 'H', 0, 'i'}), true, L"H"},
        {"no byte-order mark", Undefined("UNICODE", {'H', 0, 'i', 0}), false, L""},
        {"mark cut off", Undefined("UNICODE", {0xFF}), false, L""},
        {"ascii without terminator", Undefined("ASCII", {'G', 'P', 'S'}), true, L"GPS"},
        {"ascii stops at zero", Undefined("ASCII", {'G', 0, 'X'}), true, L"G"},
        {"jis", Undefined("JIS", {'a'}), true, L"a"},
        {"unknown code", Undefined("BINARY", {'a'}), false, L""},
        {"shorter than its code", {'A', 'S', 'C'}, false, L""},
    };
    for (const Case& c : cases)
    {
        XpString text;
        EXPECT_EQ(GpsTagTable::UndefinedText(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()),
                                             &text),
                  c.ok)
            << c.name;
        // On failure only the return value is checked; the text is left open.
        if (c.ok)
        {
            EXPECT_EQ(W(text), c.text) << c.name;
        }
    }
}

TEST_F(GpsTagTableTest, ProcessingMethodBlanksControlsAndMissingMarkStaysMissing)
{
    XpGPSInfo info;
    const std::vector<uint8_t> method = Undefined("UNICODE", {0xFF, 0xFE, 'G', 0, '\n', 0, 'P', 0});
    info.GPSProcessingMethod.SetBytes(method.data(), static_cast<uint32_t>(method.size()));
    // Without a byte-order mark the text cannot be read, so row 18 stays --- on both sides and is
    // not marked.
    const std::vector<uint8_t> area = Undefined("UNICODE", {'x', 0});
    info.GPSAreaInformation.SetBytes(area.data(), static_cast<uint32_t>(area.size()));
    const GpsTagTable::Rows rows = GpsTagTable::Build(&info, nullptr, false);
    EXPECT_EQ(W(rows[17].fileText), L"G P");
    EXPECT_EQ(W(rows[18].fileText), L"---");
    EXPECT_FALSE(rows[18].changed);
}

TEST_F(GpsTagTableTest, TemplatesAreFilledInOnePass)
{
    // The first value looks like a placeholder itself. A second pass would turn its %2 into 5. %3
    // has no value and the last percent sign no number, so both stay as written.
    const XpString values[2] = {XpString(L"%2"), XpString(L"5")};
    EXPECT_EQ(W(GpsTagTable::FillTemplate(XpString(L"%2 (%1) %3 100%"), values, 2)),
              L"5 (%2) %3 100%");
}

} // namespace
