#pragma once
// Small inputs for journey tests, made on the spot: GPS logs as the logger writes them
// and JPEG photos whose EXIF carries a capture time.
#include <string>
#include <vector>

namespace journey
{

// One logged fix, UTC; position in degrees (north and east positive).
struct LogFix
{
    int year = 2024;
    int month = 5;
    int day = 6;
    int hour = 10;
    int minute = 0;
    int second = 0;
    double latitude = 35.0;
    double longitude = 139.0;
};

// A straight walk: `count` fixes `stepSeconds` apart from the first, each moving by the
// given degrees.
std::vector<LogFix> Walk(const LogFix& first, int count, int stepSeconds, double latitudeStep,
                         double longitudeStep);
// The logger's text for the fixes: its header line and one sentence group per fix.
std::string GpsLogText(const std::vector<LogFix>& fixes);
// Writes the text to the path; false when the file cannot be written.
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// A small JPEG photo whose EXIF holds Make, DateTimeOriginal ("YYYY:MM:DD HH:MM:SS",
// the camera's clock) and no GPS data. Needs a running wx application.
std::string JpegPhoto(const std::string& dateTimeOriginal, unsigned char shade = 0x80);

} // namespace journey
