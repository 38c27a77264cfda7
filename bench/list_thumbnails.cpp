// bench-libs: uiparts model cartela media foundation
//
// The picture list's thumbnails at 1,000, 4,000 and 10,000 pictures, as a list keeps them:
// a 160 x 120 thumbnail decoded per picture (what a camera embeds) and drawn into its
// 48 x 36 row box. Before: every decoded thumbnail stays with its content and is scaled
// on every paint. Now: each is scaled to its row once into a bounded cache and the decoded
// one dropped. Prints the bytes held and the process's resident memory growth per
// picture, and the time of a screenful of paints.
//
//   list_thumbnails                       the comparison
//   list_thumbnails --write COUNT FOLDER  camera-like pictures (320 x 240 with an EXIF
//                                         thumbnail, one every 2 s) and "trip.log" that
//                                         covers them, in FOLDER; the log is entered in
//                                         the log database of $XDG_DATA_HOME, so the
//                                         program started with that folder matches them

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/CameraJpeg.h"
#include "bench/support/LoggerLog.h"
#include "media/XpPixmapDraw.h"
#include "model/CLogManager.h"
#include "model/CMachingStrategy.h"
#include "model/DBManager.h"
#include "model/ShellFolders.h"
#include "ui/RowThumbnailCache.h"

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kThumbWidth = 160;
constexpr int kThumbHeight = 120;
constexpr int kRowWidth = 48;
constexpr int kRowHeight = 36;
constexpr int kShrinkQuality = 1;
constexpr int kEnlargeQuality = 0;
constexpr int kRowsOnScreen = 15;
constexpr int kPaints = 200;
constexpr size_t kCacheCapacity = 2000;
// The first capture 60 s into the log, one every 2 s.
constexpr int kFirstSecond = 60;
constexpr int kSecondsApart = 2;

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

long ResidentKb()
{
    std::ifstream in("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::unique_ptr<XpPixmap24NoHandle> DecodedThumbnail(int seed)
{
    auto picture = std::make_unique<XpPixmap24NoHandle>();
    if (picture->Create(kThumbWidth, kThumbHeight) != XP_S_OK)
        return nullptr;
    for (int y = 0; y < kThumbHeight; ++y)
    {
        uint8_t* row = picture->GetRowAt(y);
        for (int x = 0; x < kThumbWidth * 3; ++x)
            row[x] = static_cast<uint8_t>(x * 3 + y * 5 + seed);
    }
    return picture;
}

// A paint of one screenful: each row's picture resampled into its box, as the list did.
void PaintScaling(const std::vector<std::unique_ptr<XpPixmap24NoHandle>>& thumbnails, int top)
{
    for (int row = top; row < top + kRowsOnScreen; ++row)
    {
        XpPixmapDrawPlan plan;
        const XpPixmap24NoHandle& thumbnail = *thumbnails[static_cast<size_t>(row)];
        XpPixmapPrepareDraw(thumbnail, XpRect{0, 0, kRowWidth, kRowHeight}, 0, 0, kRowWidth,
                            kRowHeight, 0, 0, kThumbWidth, kThumbHeight, kShrinkQuality,
                            kEnlargeQuality, &plan);
    }
}

void Compare(int count)
{
    malloc_trim(0);
    const long startKb = ResidentKb();
    std::vector<std::unique_ptr<XpPixmap24NoHandle>> kept;
    for (int i = 0; i < count; ++i)
        kept.push_back(DecodedThumbnail(i));
    const long keptKb = ResidentKb() - startKb;
    Clock::time_point start = Clock::now();
    for (int paint = 0; paint < kPaints; ++paint)
        PaintScaling(kept, paint * 7 % (count - kRowsOnScreen));
    const double scaledPaintMs = Ms(start) / kPaints;
    kept.clear();
    malloc_trim(0);

    const long cacheStartKb = ResidentKb();
    RowThumbnailCache cache(kCacheCapacity);
    start = Clock::now();
    for (int i = 0; i < count; ++i)
    {
        // Loaded, scaled to its row once, dropped.
        std::unique_ptr<XpPixmap24NoHandle> decoded = DecodedThumbnail(i);
        cache.Put(i, *decoded, kRowWidth, kRowHeight, kShrinkQuality, kEnlargeQuality);
    }
    const double putMs = Ms(start) / count;
    const long cacheKb = ResidentKb() - cacheStartKb;
    start = Clock::now();
    int found = 0;
    for (int paint = 0; paint < kPaints; ++paint)
    {
        const int top = count - kRowsOnScreen - paint % 10;
        for (int row = top; row < top + kRowsOnScreen; ++row)
            found += cache.Find(row) != nullptr ? 1 : 0;
    }
    const double cachedPaintMs = Ms(start) / kPaints;

    std::printf("%6d pictures: before %7.1f MB held (%5.1f KB a picture), %.3f ms a screenful "
                "of scaling\n",
                count, keptKb / 1024.0, static_cast<double>(keptKb) / count, scaledPaintMs);
    std::printf("%6d pictures: now    %7.1f MB held (%5.1f KB a picture, %zu row pictures of "
                "%zu bytes), %.4f ms a screenful, %.3f ms to scale one once (%d found)\n",
                count, cacheKb / 1024.0, static_cast<double>(cacheKb) / count, cache.GetCount(),
                cache.GetCount() > 0 ? cache.GetPixelBytes() / cache.GetCount() : 0, cachedPaintMs,
                putMs, found);
}

std::string CaptureTime(int i)
{
    // Past a day of pictures the days roll on, as the log's do.
    const bench::FixTime time = bench::TimeOfSecond(kFirstSecond + i * kSecondsApart);
    char text[32];
    std::snprintf(text, sizeof text, "%04d:%02u:%02u %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Enters the log in the user's log database, as an import of the log would (no time
// offset: the camera clock is the log's).
bool EnterLog(const std::string& log)
{
    CMachingStrategy strategy;
    CLogManager logs;
    logs.SetStrategy(&strategy);
    if (logs.AddLogs({XpString(XpStringA(log.c_str()))}, 0, 0x0A) != S_OK)
        return false;
    const XpString path = GetLogDatabasePath();
    std::filesystem::create_directories(
        std::filesystem::path(XpStringA(path).GetString()).parent_path());
    DBManager database;
    return database.Open(path.GetString()) == S_OK && database.RewriteAll(&logs) == XP_S_OK;
}

int Write(int count, const std::string& folder)
{
    std::filesystem::create_directories(folder);
    std::atomic<int> next{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
        writers.emplace_back(
            [&]
            {
                for (int i = next++; i < count; i = next++)
                {
                    const unsigned seed = static_cast<unsigned>(i + 1);
                    const std::string capture = CaptureTime(i);
                    char name[32];
                    std::snprintf(name, sizeof name, "/IMG_%05d.JPG", i);
                    WriteFile(folder + name,
                              bench::Encode(320, 240, seed,
                                            {{JPEG_APP0 + 1, bench::ExifWithThumbnail(
                                                                 bench::Encode(160, 120, seed, {}),
                                                                 capture.c_str())}}));
                }
            });
    for (std::thread& writer : writers)
        writer.join();
    const std::string log = std::filesystem::absolute(folder + "/trip.log").string();
    WriteFile(log, bench::LoggerLog(kFirstSecond * 2 + count * kSecondsApart));
    if (!EnterLog(log))
    {
        std::fprintf(stderr, "the log was not entered in the log database\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--write")
        return Write(std::max(1, std::atoi(argv[2])), argv[3]);
    std::printf("row pictures kept: at most %zu\n", kCacheCapacity);
    for (int count : {1000, 4000, 10000})
        Compare(count);
    return 0;
}
