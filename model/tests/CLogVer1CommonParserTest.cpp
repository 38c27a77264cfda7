#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "foundation/XpDateTime.h"
#include "foundation/XpFileFault.h"
#include "model/CLogVer1CommonParser.h"
#include "model/LogLineReader.h"
#include "model/tests/support/NmeaLogWriter.h"

using logtest::Fix;
using logtest::FixGroup;
using logtest::Sentence;

namespace
{

double Utc(int year, int month, int day, int hour, int minute, int second)
{
    return XpDateTime(year, month, day, hour, minute, second).GetDays();
}

std::string Header(const char* eol = "\n")
{
    return std::string(logtest::kHeaderTq3) + eol;
}

Fix FixAt(int second, long long latitudeUnits)
{
    Fix fix;
    fix.second = second;
    fix.latitudeUnits = latitudeUnits;
    return fix;
}

class ParserTest : public testing::Test
{
protected:
    int Read(const std::string& content)
    {
        return parser.ReadPoints(folder.Write("track.log", content), &points);
    }

    logtest::TempFolder folder;
    CLogVer1CommonParser parser;
    std::vector<GPSLogPoint> points;
};

TEST_F(ParserTest, ExampleFixGroupGivesOnePointWithEveryField)
{
    ASSERT_EQ(Read(Header() + FixGroup(Fix())), kLogReadOk);
    ASSERT_EQ(points.size(), 1u);
    const GPSLogPoint& point = points[0];
    EXPECT_EQ(point.kind, GPSLogPoint::kRead);
    EXPECT_EQ(point.position.time, Utc(2008, 3, 5, 10, 15, 32));
    EXPECT_DOUBLE_EQ(point.position.latitude, 2139.1234);
    EXPECT_EQ(point.position.south, 0);
    EXPECT_DOUBLE_EQ(point.position.longitude, 8385.6789);
    EXPECT_EQ(point.position.west, 0);
    EXPECT_EQ(point.position.status, 1);
    EXPECT_DOUBLE_EQ(point.altitude, 45.2);
    EXPECT_EQ(point.fixMode, GPSLogPoint::kFix3D);
    EXPECT_DOUBLE_EQ(point.dop, 2.1);
    EXPECT_FLOAT_EQ(point.speed, 10.2f);
    EXPECT_FLOAT_EQ(point.course, 54.7f);
    EXPECT_EQ(point.differential, 0);
    EXPECT_TRUE(point.satellites ==
                L"11,1,11,101,31,2,12,102,32,3,13,103,33,4,14,104,34,5,15,105,35,6,16,106,36,"
                L"7,17,107,37,8,18,108,38,9,19,109,39,10,20,110,40,11,21,111,41");
}

TEST_F(ParserTest, CrLfLogReadsLikeLfLog)
{
    const std::string lf = Header() + FixGroup(FixAt(1, 100)) + FixGroup(FixAt(2, 200));
    const std::string crlf =
        Header("\r\n") + FixGroup(FixAt(1, 100), "\r\n") + FixGroup(FixAt(2, 200), "\r\n");
    ASSERT_EQ(Read(lf), kLogReadOk);
    const std::vector<GPSLogPoint> fromLf = points;
    ASSERT_EQ(Read(crlf), kLogReadOk);
    ASSERT_EQ(points.size(), 2u);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ(points[i].position.time, fromLf[i].position.time);
        EXPECT_EQ(points[i].position.latitude, fromLf[i].position.latitude);
        EXPECT_TRUE(points[i].satellites == fromLf[i].satellites);
    }
}

TEST_F(ParserTest, SouthAndWestSetTheirFlags)
{
    Fix fix;
    fix.latitudeUnits = -21305000; // 3530.5 S
    fix.longitudeUnits = -600000;  // 00100.0000 W
    ASSERT_EQ(Read(Header() + FixGroup(fix)), kLogReadOk);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].position.south, 1);
    EXPECT_DOUBLE_EQ(points[0].position.latitude, 2130.5);
    EXPECT_DOUBLE_EQ(points[0].position.SignedLatitude(), -2130.5);
    EXPECT_EQ(points[0].position.west, 1);
    EXPECT_DOUBLE_EQ(points[0].position.SignedLongitude(), -60.0);
}

// Each stop reason, with the result, what stays in the list, and where reading stopped:
// the line (the header is line 1) and, for a field that holds no number, its place in the
// line as an editor counts it (the sentence name is field 0).
struct StopCase
{
    const char* name;
    std::string content;
    int result;
    std::size_t pointsKept;
    LogReadStop stop;
    int64_t line;
    int field;
};

class StopReasonTest : public ParserTest, public testing::WithParamInterface<StopCase>
{
};

TEST_P(StopReasonTest, ResultPointsKeptAndWhere)
{
    const StopCase& c = GetParam();
    LogReadReport report;
    EXPECT_EQ(parser.ReadPoints(folder.Write("track.log", c.content), &points, &report), c.result);
    EXPECT_EQ(points.size(), c.pointsKept);
    EXPECT_EQ(report.stop, c.stop);
    EXPECT_EQ(report.line, c.line);
    EXPECT_EQ(report.field, c.field);
    // The call without a report gives the same result.
    EXPECT_EQ(Read(c.content), c.result);
}

const std::string kTwoFixes = FixGroup(FixAt(1, 100)) + FixGroup(FixAt(2, 200));
// A fix group is seven lines (GGA, GSA, three GSV, RMC, VTG): after the header and two
// groups the next line is line 16.
constexpr int64_t kAfterTwo = 16;
constexpr int kNone = LogReadReport::kNoField;

std::string Line(const std::string& body)
{
    return Sentence(body) + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopReasonTest,
    testing::Values(
        StopCase{"EndOfFile", Header() + kTwoFixes, kLogReadOk, 2, LogReadStop::EndOfFile, 0,
                 kNone},
        StopCase{"EmptyFile", "", kLogReadNotALog, 0, LogReadStop::NoHeader, 1, kNone},
        StopCase{"HeaderOnly", Header(), kLogReadOk, 0, LogReadStop::EndOfFile, 0, kNone},
        StopCase{"HeaderInCapitals", "@DODIDOR/VER1.0/WGS-84\n" + kTwoFixes, kLogReadOk, 2,
                 LogReadStop::EndOfFile, 0, kNone},
        StopCase{"WrongHeader", "@Dodidor/ver1.0/wgs-83\n" + kTwoFixes, kLogReadNotALog, 0,
                 LogReadStop::NoHeader, 1, kNone},
        StopCase{"BlankLineKeepsPointsSoFar", Header() + kTwoFixes + "\n" + FixGroup(FixAt(3, 300)),
                 kLogReadNotALog, 2, LogReadStop::NotASentence, kAfterTwo, kNone},
        StopCase{"OtherSentenceKeepsPointsSoFar",
                 Header() + kTwoFixes + Line("GPZDA,101532.00,05,03,2008,00,00"), kLogReadNotALog,
                 2, LogReadStop::NotASentence, kAfterTwo, kNone},
        StopCase{"LowerCaseRmcIsNoSentence",
                 Header() + "$gprmc,101532.000,A,3539.1234,N,13945.6789,E,5.5,54.7,050308,,,A\n",
                 kLogReadNotALog, 0, LogReadStop::NotASentence, 2, kNone},
        StopCase{"UnconvertibleFieldClearsList",
                 Header() + kTwoFixes + Line("GPRMC,101533.000,V,,,,,,,050308,,,N"),
                 kLogReadNotALog, 0, LogReadStop::BadField, kAfterTwo, 3},
        StopCase{"RmcTimeWithoutPoint",
                 Header() + Line("GPRMC,101533,A,3539.1234,N,13945.6789,E,5.5,54.7,050308,,,A"),
                 kLogReadNotALog, 0, LogReadStop::BadField, 2, 1},
        StopCase{"RmcLongitudeWithoutPoint",
                 Header() + kTwoFixes +
                     Line("GPRMC,101533.000,A,3539.1234,N,13945,E,5.5,54.7,050308,,,A"),
                 kLogReadNotALog, 0, LogReadStop::BadField, kAfterTwo, 5},
        StopCase{"RmcEndsBeforeLatitude", Header() + Line("GPRMC,101533.000"), kLogReadNotALog, 0,
                 LogReadStop::BadField, 2, 3},
        StopCase{"EmptySpeedClearsList", Header() + kTwoFixes + Line("GPVTG,54.7,T,,M,5.5,N,,K,A"),
                 kLogReadNotALog, 0, LogReadStop::BadField, kAfterTwo, 7},
        StopCase{"CourseWithoutPoint", Header() + Line("GPVTG,54,T,,M,5.5,N,10.2,K,A"),
                 kLogReadNotALog, 0, LogReadStop::BadField, 2, 1},
        StopCase{"TwentyCharacterFieldClearsList",
                 Header() + kTwoFixes + Line("GPVTG,54.7,T,,M,5.5,N,1234567890.123456789,K,A"),
                 kLogReadNotALog, 0, LogReadStop::BadField, kAfterTwo, 7},
        StopCase{"AltitudeWithoutPoint",
                 Header() +
                     Line("GPGGA,101532.000,3539.1234,N,13945.6789,E,1,08,1.2,45,M,39.5,M,,0000"),
                 kLogReadNotALog, 0, LogReadStop::BadField, 2, 9},
        // GGA reads the ninth field that is not empty; without a fix the empty position
        // fields move that onto the age of the DGPS data, and the report names its place.
        StopCase{"GgaWithoutFixReadsDgpsAge",
                 Header() + Line("GPGGA,101532.000,,,,,0,00,99.9,12.5,M,39.5,M,1,0000"),
                 kLogReadNotALog, 0, LogReadStop::BadField, 2, 13},
        // Seven fields that are not empty in fifteen places: the ninth would be two
        // places after the line's end.
        StopCase{"GgaTooShortForAltitude",
                 Header() + Line("GPGGA,101532.000,,,,,0,00,,,M,,M,,0000"), kLogReadNotALog, 0,
                 LogReadStop::BadField, 2, 17},
        // The PDOP of a 3D fix is the third field from the end.
        StopCase{"PdopWithoutPoint",
                 Header() + kTwoFixes + Line("GPGSA,A,3,04,05,09,12,,,,,,,,,21,1.2,1.7"),
                 kLogReadNotALog, 0, LogReadStop::BadField, kAfterTwo, 15},
        // A GSA cut short after its fix lacks the DOP: it is named as the field after the
        // line's last one, never the sentence name or the fix.
        StopCase{"GsaCutAfterThreeDFix", Header() + kTwoFixes + "$GPGSA,A,3\n", kLogReadNotALog, 0,
                 LogReadStop::BadField, kAfterTwo, 3},
        StopCase{"GsaCutAfterTwoDFix", Header() + "$GPGSA,A,2\n", kLogReadNotALog, 0,
                 LogReadStop::BadField, 2, 3},
        StopCase{"GsaCutAmongSatellites", Header() + "$GPGSA,A,3,04,05\r\n", kLogReadNotALog, 0,
                 LogReadStop::BadField, 2, 5},
        StopCase{"GsaWithEmptyFieldsBeforeFix", Header() + "$GPGSA,,A,,3\n", kLogReadNotALog, 0,
                 LogReadStop::BadField, 2, 5},
        StopCase{"NoFinalVtgLosesLastFix",
                 Header() + kTwoFixes +
                     Line("GPRMC,101503.000,A,3539.1234,N,13945.6789,E,5.5,54.7,050308,,,A"),
                 kLogReadOk, 2, LogReadStop::EndOfFile, 0, kNone},
        // A line is read with at most 99 characters counting its line break; the rest
        // of a longer one comes back as a line (of its own number) that is no sentence.
        StopCase{"OverlongLineSplits",
                 Header() + kTwoFixes +
                     "$GPGGA,101503.000,3539.1234,N,13945.6789,E,1,08,1.2,45.2,M,39.5,M,,0000" +
                     std::string(40, ',') + "*00\n",
                 kLogReadNotALog, 2, LogReadStop::NotASentence, kAfterTwo + 1, kNone}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(ParserTest, MissingFileIsResultOne)
{
    points.resize(3);
    LogReadReport report;
    EXPECT_EQ(parser.ReadPoints(logtest::Wide(folder.Path("gone.log")), &points, &report),
              kLogReadNoFile);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(report.stop, LogReadStop::CannotOpen);
}

// A read error is told apart from a broken text, at the line that could not be read; the
// result stays that of a file that is not a log, and nothing read before it is kept.
TEST_F(ParserTest, ReadErrorNamesTheLineItStoppedAt)
{
    std::string content = Header();
    while (content.size() < 2 * LogLineReader::kBufferSize)
    {
        content += FixGroup(FixAt(static_cast<int>(content.size() % 60), 100));
    }
    const XpString path = folder.Write("track.log", content);
    // The file is taken in blocks: when the second read fails, the first line not whole
    // in the first block is the one that could not be read.
    const auto firstBlockLines =
        std::count(content.begin(), content.begin() + LogLineReader::kBufferSize, '\n');
    const struct
    {
        int readsBefore;
        int64_t line;
    } cases[] = {{0, 1}, {1, firstBlockLines + 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.readsBefore);
        XpFileFault failing(XpFileCall::Read, EIO, L"track.log", c.readsBefore);
        LogReadReport report;
        EXPECT_EQ(parser.ReadPoints(path, &points, &report), kLogReadNotALog);
        EXPECT_TRUE(points.empty());
        EXPECT_EQ(report.stop, LogReadStop::ReadFailure);
        EXPECT_EQ(report.line, c.line);
        EXPECT_EQ(failing.Hits(), 1);
    }
}

TEST(LogReadReportTest, DescribeNamesLineAndField)
{
    const struct
    {
        LogReadReport report;
        const char* text;
    } cases[] = {
        {{LogReadStop::CannotOpen, 0, LogReadReport::kNoField}, "the file cannot be opened"},
        {{LogReadStop::ReadFailure, 4097, LogReadReport::kNoField}, "a read error at line 4097"},
        {{LogReadStop::NoHeader, 1, LogReadReport::kNoField}, "line 1 is not a log header"},
        {{LogReadStop::NotASentence, 16, LogReadReport::kNoField},
         "line 16 holds no known sentence"},
        {{LogReadStop::BadField, 16, 7}, "line 16, field 7 holds no number"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.report.Describe(), c.text);
    }
}

TEST_F(ParserTest, LineOfNinetyEightCharactersStillFits)
{
    std::string gga = "$GPGGA,101532.000,3539.1234,N,13945.6789,E,1,08,1.2,45.2,M,39.5,M,,0000*00";
    gga.insert(gga.size() - 3, std::string(98 - gga.size(), '0'));
    ASSERT_EQ(gga.size(), 98u);
    EXPECT_EQ(Read(Header() + gga + "\r\n" + FixGroup(Fix())), kLogReadOk);
    EXPECT_EQ(points.size(), 1u);
}

// Date and time fields: the date as ddmmyy in this century, leap seconds as 59, and a
// date that does not exist as time 0.
struct TimeCase
{
    const char* name;
    const char* time;
    const char* date;
    double expected;
};

class PointTimeTest : public ParserTest, public testing::WithParamInterface<TimeCase>
{
};

TEST_P(PointTimeTest, RmcTimeAndDate)
{
    const TimeCase& c = GetParam();
    const std::string rmc = Sentence(std::string("GPRMC,") + c.time +
                                     ",A,3539.1234,N,13945.6789,E,5.5,54.7," + c.date + ",,,A");
    ASSERT_EQ(Read(Header() + rmc + "\n" + Sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A") + "\n"),
              kLogReadOk);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].position.time, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Times, PointTimeTest,
    testing::Values(
        TimeCase{"Example", "101532.000", "050308", Utc(2008, 3, 5, 10, 15, 32)},
        TimeCase{"FractionDropped", "101532.999", "050308", Utc(2008, 3, 5, 10, 15, 32)},
        TimeCase{"LeapSecondIs59", "235960.000", "311208", Utc(2008, 12, 31, 23, 59, 59)},
        TimeCase{"Midnight", "000000.000", "010100", Utc(2000, 1, 1, 0, 0, 0)},
        TimeCase{"LeapDay", "120000.000", "290208", Utc(2008, 2, 29, 12, 0, 0)},
        TimeCase{"NoLeapDay", "120000.000", "290209", 0.0},
        TimeCase{"ThirteenthMonth", "101532.000", "311308", 0.0},
        TimeCase{"Hour24", "240000.000", "050308", 0.0},
        TimeCase{"EmptyDate", "101532.000", "", 0.0}),
    [](const testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

TEST_F(ParserTest, WorkingPointCarriesFieldsOfEarlierSentences)
{
    // The second group has no GGA, GSA or GSV: altitude, fix and satellites carry over.
    const std::string second =
        Sentence("GPRMC,101533.000,A,3539.2234,N,13945.6789,E,5.5,54.7,050308,,,A") + "\n" +
        Sentence("GPVTG,,T,,M,5.5,N,11.0,K,A") + "\n";
    ASSERT_EQ(Read(Header() + FixGroup(Fix()) + second), kLogReadOk);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[1].altitude, 45.2);
    EXPECT_EQ(points[1].fixMode, GPSLogPoint::kFix3D);
    EXPECT_TRUE(points[1].satellites == points[0].satellites);
    EXPECT_FLOAT_EQ(points[1].course, 0.0f); // an empty course reads as 0
    EXPECT_FLOAT_EQ(points[1].speed, 11.0f);
}

TEST_F(ParserTest, GgaWithoutFixShiftsTheAltitudeField)
{
    const std::string rmcVtg =
        Sentence("GPRMC,101532.000,A,3539.1234,N,13945.6789,E,5.5,54.7,050308,,,A") + "\n" +
        Sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A") + "\n";
    // Empty position fields move the ninth non-empty field onto the age of the DGPS data.
    ASSERT_EQ(Read(Header() + Sentence("GPGGA,101532.000,,,,,0,00,99.9,12.5,M,39.5,M,1.0,0000") +
                   "\n" + rmcVtg),
              kLogReadOk);
    EXPECT_DOUBLE_EQ(points.at(0).altitude, 1.0);
    // With too few fields left there is no ninth one to read.
    EXPECT_EQ(Read(Header() + Sentence("GPGGA,101532.000,,,,,0,00,,,M,,M,,0000") + "\n" + rmcVtg),
              kLogReadNotALog);
    EXPECT_TRUE(points.empty());
}

TEST_F(ParserTest, GsaFixDecidesModeAndDop)
{
    const std::string rmcVtg =
        Sentence("GPRMC,101532.000,A,3539.1234,N,13945.6789,E,5.5,54.7,050308,,,A") + "\n" +
        Sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A") + "\n";
    const std::string gsa3 = Sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.1,1.2,1.7") + "\n";
    const std::string gsa2 = Sentence("GPGSA,A,2,04,05,09,,,,,,,,,,3.5,2.5,9.9") + "\n";
    const std::string gsa1 = Sentence("GPGSA,A,1,,,,,,,,,,,,,9.9,9.9,9.9") + "\n";

    ASSERT_EQ(Read(Header() + gsa2 + rmcVtg), kLogReadOk);
    EXPECT_EQ(points.at(0).fixMode, GPSLogPoint::kFix2D);
    EXPECT_DOUBLE_EQ(points.at(0).dop, 2.5); // HDOP for a 2D fix

    // A void RMC status is not read; fix 1 sets mode 0 and keeps DOP and status.
    ASSERT_EQ(Read(Header() + gsa3 + rmcVtg + gsa1 + rmcVtg), kLogReadOk);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].fixMode, GPSLogPoint::kNoFix);
    EXPECT_DOUBLE_EQ(points[1].dop, 2.1);
    EXPECT_EQ(points[1].position.status, 1);
}

TEST_F(ParserTest, GsvSets)
{
    const std::string rmcVtg =
        Sentence("GPRMC,101532.000,A,3539.1234,N,13945.6789,E,5.5,54.7,050308,,,A") + "\n" +
        Sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A") + "\n";
    const std::string gsvFirst =
        Sentence("GPGSV,2,1,05,01,40,083,46,02,17,308,,03,07,344,,04,77,106,22") + "\n";

    // Complete over two lines; an empty signal field reads as 0, leading zeros go.
    ASSERT_EQ(Read(Header() + gsvFirst + Sentence("GPGSV,2,2,05,05,01,002,09") + "\n" + rmcVtg),
              kLogReadOk);
    EXPECT_TRUE(points.at(0).satellites ==
                L"5,1,40,83,46,2,17,308,0,3,7,344,0,4,77,106,22,5,1,2,9");

    // Announced lines used up before the announced count: the text stays empty and the
    // RMC after the set is still read.
    const std::string gsvSix =
        Sentence("GPGSV,2,1,06,01,40,083,46,02,17,308,,03,07,344,,04,77,106,22") + "\n";
    ASSERT_EQ(Read(Header() + gsvSix + Sentence("GPGSV,2,2,06,05,01,002,09") + "\n" + rmcVtg),
              kLogReadOk);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_TRUE(points[0].satellites.IsEmpty());
    EXPECT_EQ(points[0].position.time, Utc(2008, 3, 5, 10, 15, 32));

    // A set cut short by another sentence keeps the previous fix's text; the sentence
    // that cut it is read as usual.
    const std::string cut =
        Sentence("GPGSV,3,1,09,01,40,083,46,02,17,308,,03,07,344,,04,77,106,22") + "\n";
    const std::string secondFix =
        Sentence("GPRMC,101533.000,A,3539.2234,N,13945.6789,E,5.5,54.7,050308,,,A") + "\n" +
        Sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A") + "\n";
    ASSERT_EQ(Read(Header() + gsvFirst + Sentence("GPGSV,2,2,05,05,01,002,09") + "\n" + rmcVtg +
                   cut + secondFix),
              kLogReadOk);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[1].satellites == points[0].satellites);
    EXPECT_EQ(points[1].position.time, Utc(2008, 3, 5, 10, 15, 33));
    EXPECT_DOUBLE_EQ(points[1].position.latitude, 2139.2234);
}

TEST_F(ParserTest, CoordinateWithUnknownHemisphereReadsAsZero)
{
    const std::string content =
        Header() + FixGroup(Fix()) +
        Sentence("GPRMC,101533.000,A,3539.1234,X,13945.6789,E,5.5,54.7,050308,,,A") + "\n" +
        Sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A") + "\n";
    ASSERT_EQ(Read(content), kLogReadOk);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].position.latitude, 0.0);
    EXPECT_DOUBLE_EQ(points[1].position.longitude, 8385.6789);
}

} // namespace
