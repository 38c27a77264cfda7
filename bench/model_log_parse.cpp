// bench-libs: model foundation
//
// Parses a day's GPS log at one fix per second (86,400 fixes, six sentences each, about
// 520,000 lines) with the log reader and reports points per second; then locates 100,000
// capture times in the points with the matching strategy and reports locates per second.
// When gpsbabel is installed it converts the same file to GPX in the same run, and the
// ratio of the two times is printed (the goal: the reader at least 5x faster).
//
// Usage: model_log_parse [repeats]   (default 5; the best run counts)

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/XpString.h"
#include "model/CLogVer1CommonParser.h"
#include "model/CMachingStrategy.h"

namespace {

constexpr int kFixes = 86400;
constexpr int kLocates = 100000;
constexpr int kBias = -540;
using Clock = std::chrono::steady_clock;

std::string Sentence(const char* body)
{
    unsigned sum = 0;
    for (const char* p = body; *p != '\0'; ++p) {
        sum ^= static_cast<unsigned char>(*p);
    }
    char line[128];
    std::snprintf(line, sizeof line, "$%s*%02X\n", body, sum);
    return line;
}

// One fix group as the logger writes it: GGA, GSA, two GSV, RMC, VTG.
void AppendFix(std::string& log, int second)
{
    const int hour = second / 3600;
    const int minute = second / 60 % 60;
    const int sec = second % 60;
    // A slow walk north-east from 35 deg 39 min N, 139 deg 45 min E.
    const long long lat = 21390000 + second * 7LL;
    const long long lon = 83850000 + second * 11LL;
    char position[64];
    std::snprintf(position, sizeof position, "%02lld%02lld.%04lld,N,%03lld%02lld.%04lld,E", lat / 600000,
                  lat % 600000 / 10000, lat % 10000, lon / 600000, lon % 600000 / 10000, lon % 10000);
    char body[160];
    std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d.000,%s,1,08,1.2,%d.%d,M,39.5,M,,0000", hour, minute, sec,
                  position, 40 + second % 20, second % 10);
    log += Sentence(body);
    log += Sentence("GPGSA,A,3,04,05,09,12,17,20,24,28,,,,,2.1,1.2,1.7");
    log += Sentence("GPGSV,2,1,08,04,40,083,46,05,17,308,41,09,07,344,38,12,77,106,45");
    log += Sentence("GPGSV,2,2,08,17,20,230,40,20,55,045,44,24,10,190,33,28,63,291,47");
    std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d.000,A,%s,5.5,54.7,050308,,,A", hour, minute, sec, position);
    log += Sentence(body);
    log += Sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A");
}

std::string DayLog()
{
    std::string log = "@Dodidor/ver1.0/wgs-84/gps-tq3.0\n";
    log.reserve(static_cast<std::size_t>(kFixes) * 420);
    for (int second = 0; second < kFixes; ++second) {
        AppendFix(log, second);
    }
    return log;
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

bool GpsbabelInstalled()
{
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        if (!folder.empty() && access((folder + "/gpsbabel").c_str(), X_OK) == 0) {
            return true;
        }
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

// The best of `repeats` conversions to GPX, or a negative time when one fails.
double TimeGpsbabel(const std::string& log, const std::string& gpx, int repeats)
{
    // Both paths are this program's own temporary files; no outside text reaches the shell.
    const std::string command = "gpsbabel -i nmea -f '" + log + "' -o gpx -F '" + gpx + "'";
    double best = -1.0;
    for (int run = 0; run < repeats; ++run) {
        const Clock::time_point start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            return -1.0;
        }
        const double took = Seconds(Clock::now() - start);
        best = best < 0 ? took : std::min(best, took);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::string folderTemplate = std::filesystem::temp_directory_path().string() + "/model_log_parse-XXXXXX";
    if (mkdtemp(folderTemplate.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = folderTemplate;
    const std::string logPath = folder + "/day.log";
    const std::string content = DayLog();
    {
        std::ofstream out(logPath, std::ios::binary);
        out << content;
    }
    const auto lines = std::count(content.begin(), content.end(), '\n');
    std::printf("log: %d fixes, %ld lines, %.1f MB\n", kFixes, static_cast<long>(lines), content.size() / 1e6);

    CLogVer1CommonParser reader;
    const XpString path{XpStringA(logPath.c_str())};
    std::vector<GPSLogPoint> points;
    double parseBest = -1.0;
    for (int run = 0; run < repeats; ++run) {
        const Clock::time_point start = Clock::now();
        const int result = reader.ReadPoints(path, &points);
        const double took = Seconds(Clock::now() - start);
        if (result != kLogReadOk || points.size() != static_cast<std::size_t>(kFixes)) {
            std::fprintf(stderr, "parse failed: result %d, %zu points\n", result, points.size());
            std::filesystem::remove_all(folder);
            return 1;
        }
        parseBest = parseBest < 0 ? took : std::min(parseBest, took);
    }
    std::printf("parse: %.3f s, %.0f points/s, %.0f lines/s (best of %d)\n", parseBest, kFixes / parseBest,
                lines / parseBest, repeats);

    // Capture times spread over the log and an hour to each side, in local time (UTC+9).
    const double firstUtc = points.front().position.time;
    const double spanDays = points.back().position.time - firstUtc + 2.0 / 24;
    std::vector<double> captures(kLocates);
    unsigned long long state = 0x9E3779B97F4A7C15ull;
    for (double& capture : captures) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double fraction = static_cast<double>(state >> 11) / 9007199254740992.0;
        capture = firstUtc - 1.0 / 24 + fraction * spanDays - kBias / 1440.0;
    }
    CMachingStrategy strategy;
    int matched = 0;
    const Clock::time_point locateStart = Clock::now();
    for (double capture : captures) {
        GPSLogPoint point;
        int status = kMatchNone;
        strategy.LocatePosition(points, kBias, capture, &point, &status, nullptr, nullptr);
        matched += status != kMatchNone ? 1 : 0;
    }
    const double locateTook = Seconds(Clock::now() - locateStart);
    std::printf("locate: %d times in %.3f s, %.0f locates/s (%d matched)\n", kLocates, locateTook,
                kLocates / locateTook, matched);

    if (!GpsbabelInstalled()) {
        std::printf("gpsbabel: not installed, comparison skipped\n");
    } else {
        const double babel = TimeGpsbabel(logPath, folder + "/day.gpx", std::min(repeats, 3));
        if (babel < 0) {
            std::printf("gpsbabel: conversion failed, comparison skipped\n");
        } else {
            std::printf("gpsbabel nmea->gpx: %.3f s, %.0f points/s\n", babel, kFixes / babel);
            std::printf("ratio: log reader %.1fx faster than gpsbabel (goal: 5x)\n", babel / parseBest);
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
