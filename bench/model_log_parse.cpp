// bench-libs: model foundation
//
// Parses a day's GPS log at one fix per second (86,400 fixes, six sentences each, about
// 520,000 lines) with the log reader and reports points per second; then locates 100,000
// capture times in the points with the matching strategy and reports locates per second.
// When gpsbabel is installed it converts the same file to GPX in the same run, and the
// ratio of the two times is printed (the goal: the reader at least 20x faster).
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

#include "bench/support/LoggerLog.h"
#include "foundation/XpString.h"
#include "model/CLogVer1CommonParser.h"
#include "model/CMachingStrategy.h"

namespace
{

constexpr int kFixes = 86400;
constexpr int kLocates = 100000;
constexpr int kBias = -540;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

bool GpsbabelInstalled()
{
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    while (!rest.empty())
    {
        const std::size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        if (!folder.empty() && access((folder + "/gpsbabel").c_str(), X_OK) == 0)
        {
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
    for (int run = 0; run < repeats; ++run)
    {
        const Clock::time_point start = Clock::now();
        if (std::system(command.c_str()) != 0)
        {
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

    std::string folderTemplate =
        std::filesystem::temp_directory_path().string() + "/model_log_parse-XXXXXX";
    if (mkdtemp(folderTemplate.data()) == nullptr)
    {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = folderTemplate;
    const std::string logPath = folder + "/day.log";
    const std::string content = bench::LoggerLog(kFixes);
    {
        std::ofstream out(logPath, std::ios::binary);
        out << content;
    }
    const auto lines = std::count(content.begin(), content.end(), '\n');
    std::printf("log: %d fixes, %ld lines, %.1f MB\n", kFixes, static_cast<long>(lines),
                content.size() / 1e6);

    CLogVer1CommonParser reader;
    const XpString path{XpStringA(logPath.c_str())};
    std::vector<GPSLogPoint> points;
    double parseBest = -1.0;
    for (int run = 0; run < repeats; ++run)
    {
        const Clock::time_point start = Clock::now();
        const int result = reader.ReadPoints(path, &points);
        const double took = Seconds(Clock::now() - start);
        if (result != kLogReadOk || points.size() != static_cast<std::size_t>(kFixes))
        {
            std::fprintf(stderr, "parse failed: result %d, %zu points\n", result, points.size());
            std::filesystem::remove_all(folder);
            return 1;
        }
        parseBest = parseBest < 0 ? took : std::min(parseBest, took);
    }
    std::printf("parse: %.3f s, %.0f points/s, %.0f lines/s (best of %d)\n", parseBest,
                kFixes / parseBest, lines / parseBest, repeats);

    // Capture times spread over the log and an hour to each side, in local time (UTC+9).
    const double firstUtc = points.front().position.time;
    const double spanDays = points.back().position.time - firstUtc + 2.0 / 24;
    std::vector<double> captures(kLocates);
    unsigned long long state = 0x9E3779B97F4A7C15ull;
    for (double& capture : captures)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double fraction = static_cast<double>(state >> 11) / 9007199254740992.0;
        capture = firstUtc - 1.0 / 24 + fraction * spanDays - kBias / 1440.0;
    }
    CMachingStrategy strategy;
    int matched = 0;
    const Clock::time_point locateStart = Clock::now();
    for (double capture : captures)
    {
        GPSLogPoint point;
        int status = kMatchNone;
        strategy.LocatePosition(points, kBias, capture, &point, &status, nullptr, nullptr);
        matched += status != kMatchNone ? 1 : 0;
    }
    const double locateTook = Seconds(Clock::now() - locateStart);
    std::printf("locate: %d times in %.3f s, %.0f locates/s (%d matched)\n", kLocates, locateTook,
                kLocates / locateTook, matched);

    if (!GpsbabelInstalled())
    {
        std::printf("gpsbabel: not installed, comparison skipped\n");
    }
    else
    {
        const double babel = TimeGpsbabel(logPath, folder + "/day.gpx", std::min(repeats, 3));
        if (babel < 0)
        {
            std::printf("gpsbabel: conversion failed, comparison skipped\n");
        }
        else
        {
            std::printf("gpsbabel nmea->gpx: %.3f s, %.0f points/s\n", babel, kFixes / babel);
            std::printf("ratio: log reader %.1fx faster than gpsbabel (goal: 20x)\n",
                        babel / parseBest);
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
