// The two readers of the logger's format side by side: the same logs through both, and
// what each makes of them. Rows marked "same" hold where they agree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/XpDateTime.h"
#include "model/CLogTQ1Parser.h"
#include "model/CLogVer1CommonParser.h"
#include "model/LogFileCheck.h"
#include "model/tests/support/NmeaLogWriter.h"

using logtest::Sentence;

namespace
{

double Utc(int year, int month, int day, int hour, int minute, int second)
{
    return XpDateTime(year, month, day, hour, minute, second).GetDays();
}

const std::string kGga = "GPGGA,101532.000,3539.1234,N,13945.6789,E,1,08,1.2,45.2,M,39.0,M,,0000";
const std::string kGsa = "GPGSA,A,3,01,02,03,,,,,,,,,,2.1,1.2,1.7";
const std::string kGsv = "GPGSV,1,1,02,01,40,083,45,02,17,308,41";
const std::string kRmc = "GPRMC,101532.000,A,3539.1234,N,13945.6789,E,5.5,54.7,050308,,,A";
const std::string kVtg = "GPVTG,54.7,T,,M,5.5,N,10.2,K,A";
const std::wstring kTwoSatellites = L"2,1,40,83,45,2,17,308,41";

// A log of the header and the sentences given (bodies without "$" and checksum).
std::string Log(const std::vector<std::string>& bodies)
{
    std::string text = std::string(logtest::kHeaderTq3) + "\n";
    for (const std::string& body : bodies)
        text += Sentence(body) + "\n";
    return text;
}

// A whole fix group with one sentence replaced (the others as the logger writes them).
std::vector<std::string> GroupWith(const std::string& from, const std::string& to)
{
    std::vector<std::string> group = {kGga, kGsa, kGsv, kRmc, kVtg};
    for (std::string& body : group)
        if (body == from)
            body = to;
    return group;
}

// What a reader made of a log: its result and, when it read one point, that point.
struct Outcome
{
    int result = kLogReadOk;
    std::size_t points = 1;
    double time = 0.0;
    double altitude = 45.2;
    float course = 54.7f;
    float speed = 10.2f;
    std::wstring satellites = kTwoSatellites;
};

Outcome Failed()
{
    Outcome outcome;
    outcome.result = kLogReadNotALog;
    outcome.points = 0;
    return outcome;
}

Outcome Read(ILogVersionParser& reader, const XpString& path)
{
    std::vector<GPSLogPoint> points;
    Outcome outcome;
    outcome.result = reader.ReadPoints(path, &points);
    outcome.points = points.size();
    if (points.size() == 1)
    {
        outcome.time = points[0].position.time;
        outcome.altitude = points[0].altitude;
        outcome.course = points[0].course;
        outcome.speed = points[0].speed;
        outcome.satellites = points[0].satellites.GetString();
    }
    return outcome;
}

void ExpectOutcome(const Outcome& got, const Outcome& want, const char* reader, const char* row)
{
    SCOPED_TRACE(std::string(row) + ", " + reader);
    EXPECT_EQ(got.result, want.result);
    ASSERT_EQ(got.points, want.points);
    if (want.points != 1)
        return;
    EXPECT_EQ(got.time, want.time);
    EXPECT_DOUBLE_EQ(got.altitude, want.altitude);
    EXPECT_FLOAT_EQ(got.course, want.course);
    EXPECT_FLOAT_EQ(got.speed, want.speed);
    EXPECT_EQ(got.satellites, want.satellites);
}

Outcome With(double time)
{
    Outcome outcome;
    outcome.time = time;
    return outcome;
}

TEST(LogReadersSideBySide, TheSameLogsThroughBothReaders)
{
    const double fixTime = Utc(2008, 3, 5, 10, 15, 32);
    Outcome stationary = With(fixTime);
    stationary.course = 0.0f;
    stationary.speed = 0.0f;
    Outcome belowSeaLevel = With(fixTime);
    belowSeaLevel.altitude = -0.5;
    Outcome previousSatellites = With(fixTime);
    previousSatellites.satellites = L"";
    Outcome fiveSatellites = With(fixTime);
    fiveSatellites.satellites = L"5,1,40,83,45,2,17,308,41,3,10,100,30,4,20,200,35,5,30,300,40";

    struct Row
    {
        const char* what;
        std::vector<std::string> log;
        Outcome common;
        Outcome tq1;
    };
    const Row rows[] = {
        {"same: a whole fix group", GroupWith("", ""), With(fixTime), With(fixTime)},
        // Counted without the empty fields, the date moves up and the 9th field is missing.
        {"RMC without speed and course",
         GroupWith(kRmc, "GPRMC,101532.000,A,3539.1234,N,13945.6789,E,,,050308,,,A"), With(fixTime),
         With(0.0)},
        // Counted without the empty fields, the course is the letter T: not a number.
        {"VTG without a course", GroupWith(kVtg, "GPVTG,,T,,M,0.0,N,0.0,K,N"), stationary,
         Failed()},
        {"a leap second",
         GroupWith(kRmc, "GPRMC,235960.000,A,3539.1234,N,13945.6789,E,5.5,54.7,050308,,,A"),
         With(Utc(2008, 3, 5, 23, 59, 59)), With(0.0)},
        {"same: an impossible date",
         GroupWith(kRmc, "GPRMC,101532.000,A,3539.1234,N,13945.6789,E,5.5,54.7,311308,,,A"),
         With(0.0), With(0.0)},
        {"same: a negative number keeps its sign in the fraction",
         GroupWith(kGga, "GPGGA,101532.000,3539.1234,N,13945.6789,E,1,08,1.2,-0.5,M,39.0,M,,0000"),
         belowSeaLevel, belowSeaLevel},
        // The first line of the set holds three satellites where four fit.
        {"a GSV line that runs out of satellites",
         {kGga, kGsa, "GPGSV,2,1,05,01,40,083,45,02,17,308,41,03,10,100,30",
          "GPGSV,2,2,05,04,20,200,35,05,30,300,40", kRmc, kVtg},
         fiveSatellites,
         previousSatellites},
    };

    logtest::TempFolder folder;
    CLogVer1CommonParser common;
    CLogTQ1Parser tq1;
    for (const Row& row : rows)
    {
        const XpString path = folder.Write("track.log", Log(row.log));
        ExpectOutcome(Read(common, path), row.common, "common", row.what);
        ExpectOutcome(Read(tq1, path), row.tq1, "tq1", row.what);
    }
}

// Both readers stop at the same lines for the same reasons, and name them alike.
TEST(LogReadersSideBySide, StopAtTheSameLines)
{
    struct Row
    {
        std::string log;
        int result;
        std::size_t points;
        LogReadStop stop;
        int64_t line;
    };
    const std::string group = Log(GroupWith("", ""));
    const Row rows[] = {
        {"not a log\n", kLogReadNotALog, 0, LogReadStop::NoHeader, 1},
        {group + "\n" + Sentence(kGga) + "\n", kLogReadNotALog, 1, LogReadStop::NotASentence, 7},
        {group + Sentence("GPGGA,1,2,3") + "\n", kLogReadNotALog, 0, LogReadStop::BadField, 7},
    };
    logtest::TempFolder folder;
    CLogVer1CommonParser common;
    CLogTQ1Parser tq1;
    for (const Row& row : rows)
    {
        const XpString path = folder.Write("track.log", row.log);
        for (ILogVersionParser* reader :
             {static_cast<ILogVersionParser*>(&common), static_cast<ILogVersionParser*>(&tq1)})
        {
            SCOPED_TRACE(reader->GetVersion());
            std::vector<GPSLogPoint> points;
            LogReadReport report;
            EXPECT_EQ(reader->ReadPoints(path, &points, &report), row.result);
            EXPECT_EQ(points.size(), row.points);
            EXPECT_EQ(report.stop, row.stop);
            EXPECT_EQ(report.line, row.line);
        }
    }
    EXPECT_EQ(tq1.GetVersion(), 1);
    EXPECT_EQ(common.GetVersion(), 2);
    std::vector<GPSLogPoint> points;
    EXPECT_EQ(tq1.ReadPoints(logtest::Wide(folder.Path("missing.log")), &points), kLogReadNoFile);
}

} // namespace
