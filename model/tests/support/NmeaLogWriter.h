#pragma once
// Writes GPS logs for the log tests: one fix group per fix, in the logger's sentence
// order, into files under a fresh temporary folder.

#include <string>

#include "foundation/XpString.h"
#include "foundation/tests/support/XpTestFolder.h"

namespace logtest
{

inline constexpr const char* kHeaderTq3 = "@Dodidor/ver1.0/wgs-84/gps-tq3.0";

// One fix; positions in signed units of 1/10000 arc-minute, so their text is exact.
struct Fix
{
    int year = 2008;
    int month = 3;
    int day = 5;
    int hour = 10;
    int minute = 15;
    int second = 32;
    long long latitudeUnits = 21391234;  // 3539.1234 N
    long long longitudeUnits = 83856789; // 13945.6789 E
    const char* altitude = "45.2";
    const char* speed = "10.2";
    const char* course = "54.7";
    int satellites = 11; // in view; listed four per GSV line
};

// "$" + body + "*" + the checksum.
std::string Sentence(const std::string& body);
// ddmm.mmmm,N or dddmm.mmmm,E from signed units.
std::string Coordinate(long long units, bool latitude);
// GGA, GSA, the GSV lines, RMC and VTG of one fix, each ending in eol.
std::string FixGroup(const Fix& fix, const char* eol = "\n");

// A folder of its own under the test's temporary folder, removed with everything in it.
class TempFolder
{
public:
    std::string Path(const std::string& name) const { return folder_.NativePath(name); }
    // Writes the bytes as they are and returns the file's path.
    XpString Write(const std::string& name, const std::string& content) const;

private:
    XpTestFolder folder_;
};

XpString Wide(const std::string& path);

} // namespace logtest
