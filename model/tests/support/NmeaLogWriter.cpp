/*
 * Builds log text from the inside out: Coordinate formats a position, Sentence frames a body with
 * its checksum, and FixGroup joins the sentences of one fix. TempFolder::Write then puts finished
 * text into a file. Values are formatted as given, without range checks, so a test chooses
 * sensible fixes itself.
 */
#include "model/tests/support/NmeaLogWriter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace logtest
{

std::string Sentence(const std::string& body)
{
    unsigned sum = 0;
    for (char ch : body)
    {
        // The checksum is the XOR of the bytes between "$" and "*". The cast stops a byte above
        // 0x7F from being sign-extended, which keeps the sum within two hex digits.
        sum ^= static_cast<unsigned char>(ch);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return "$" + body + tail;
}

std::string Coordinate(long long units, bool latitude)
{
    const long long magnitude = units < 0 ? -units : units;
    // A degree is 60 * 10000 units. For longitude -83856789: 139 degrees, rest 456789, so 45
    // minutes and 6789, giving "13945.6789,W".
    const long long degrees = magnitude / 600000;
    const long long rest = magnitude % 600000;
    char text[40];
    std::snprintf(text, sizeof text, latitude ? "%02lld%02lld.%04lld,%c" : "%03lld%02lld.%04lld,%c",
                  degrees, rest / 10000, rest % 10000,
                  latitude ? (units < 0 ? 'S' : 'N') : (units < 0 ? 'W' : 'E'));
    return text;
}

std::string FixGroup(const Fix& fix, const char* eol)
{
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d.000", fix.hour, fix.minute, fix.second);
    char date[8];
    std::snprintf(date, sizeof date, "%02d%02d%02d", fix.day, fix.month, fix.year % 100);
    const std::string position =
        Coordinate(fix.latitudeUnits, true) + "," + Coordinate(fix.longitudeUnits, false);

    std::string group;
    group += Sentence(std::string("GPGGA,") + time + "," + position + ",1,08,1.2," + fix.altitude +
                      ",M,39.5,M,,0000") +
             eol;
    group += Sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.1,1.2,1.7") + eol;
    // Rounds up to whole lines: 11 satellites give 14 / 4 = 3 lines, and 0 give none.
    const int lines = (fix.satellites + 3) / 4;
    for (int line = 1; line <= lines; ++line)
    {
        std::string body = "GPGSV," + std::to_string(lines) + "," + std::to_string(line) + "," +
                           std::to_string(fix.satellites);
        for (int sat = (line - 1) * 4 + 1; sat <= fix.satellites && sat <= line * 4; ++sat)
        {
            body += "," + std::to_string(sat) + "," + std::to_string(10 + sat) + "," +
                    std::to_string(100 + sat) + "," + std::to_string(30 + sat);
        }
        group += Sentence(body) + eol;
    }
    group += Sentence(std::string("GPRMC,") + time + ",A," + position + ",5.5," + fix.course + "," +
                      date + ",,,A") +
             eol;
    group +=
        Sentence(std::string("GPVTG,") + fix.course + ",T,,M,5.5,N," + fix.speed + ",K,A") + eol;
    return group;
}

XpString TempFolder::Write(const std::string& name, const std::string& content) const
{
    // Binary mode keeps the line ends the test chose. The stream closes as the function returns,
    // so the text is written out before the caller has the path.
    std::ofstream out(Path(name), std::ios::binary);
    out << content;
    return Wide(Path(name));
}

XpString Wide(const std::string& path)
{
    return XpString(XpStringA(path.c_str()));
}

} // namespace logtest
