// bench-libs: model cartela media foundation
//
// Adds 1,000 and then 10,000 generated pictures (small camera-like JPEGs with an EXIF
// capture time, one every 2 s, names not in time order) to a fresh content list, wired
// as the program wires it: the map library's engine with its marker and track managers,
// a log list holding one log that covers every capture time, and the program's own event
// dispatcher. Each add reads the capture time, matches it in the log, makes the marker
// and lists the picture. Prints milliseconds per file for both sizes and their ratio
// (10x the files at linear cost gives a ratio near 1).
//
//   add_contents [small count, default 1000] [large count, default 10000]
//   add_contents --write count folder    only writes the pictures and "trip.log" there,
//                                        for trying the program itself with them

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "cartela/CMapEngineCreator.h"
#include "cartela/IMapEngine.h"
#include "cartela/MapResult.h"
#include "foundation/XpString.h"
#include "model/CContentManager.h"
#include "model/CEventHandlerManager.h"
#include "model/CLogContent.h"
#include "model/CLogManager.h"
#include "model/CMachingStrategy.h"
#include "model/DBManager.h"
#include "model/IContentEvent.h"

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kSecondsApart = 2;
constexpr int kStartHour = 6;

void Put16(std::string& s, uint32_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

void PutEntry(std::string& s, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    Put16(s, tag);
    Put16(s, type);
    Put32(s, count);
    Put32(s, value);
}

// "Exif\0\0" and a little-endian TIFF block: IFD0 with Make and the Exif IFD pointer, the
// Exif IFD with ExifVersion and DateTimeOriginal.
std::string Exif(const std::string& dateTime)
{
    const std::string make = std::string("VEMO CORP") + '\0';
    const uint32_t ifd0 = 8;
    const uint32_t ifd0Size = 2 + 2 * 12 + 4;
    const uint32_t makeAt = ifd0 + ifd0Size;
    const uint32_t exifIfd = makeAt + static_cast<uint32_t>(make.size()) + 1;
    const uint32_t exifSize = 2 + 2 * 12 + 4;
    const uint32_t dateAt = exifIfd + exifSize;
    std::string tiff = "II";
    Put16(tiff, 42);
    Put32(tiff, ifd0);
    Put16(tiff, 2);
    PutEntry(tiff, 271, 2, static_cast<uint32_t>(make.size()), makeAt);
    PutEntry(tiff, 0x8769, 4, 1, exifIfd);
    Put32(tiff, 0);
    tiff += make;
    tiff.push_back('\0');
    Put16(tiff, 2);
    Put16(tiff, 0x9000);
    Put16(tiff, 7);
    Put32(tiff, 4);
    tiff += "0220";
    PutEntry(tiff, 36867, 2, 20, dateAt);
    Put32(tiff, 0);
    tiff += dateTime;
    tiff.push_back('\0');
    return std::string("Exif\0\0", 6) + tiff;
}

std::string Jpeg(const std::string& exif, unsigned seed)
{
    constexpr int kWidth = 64;
    constexpr int kHeight = 48;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      static_cast<unsigned>(exif.size()));
    std::vector<unsigned char> row(kWidth * 3);
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth * 3; ++x)
        {
            row[static_cast<std::size_t>(x)] =
                static_cast<unsigned char>((x * 3 + y * 5 + seed) & 0xFF);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return bytes;
}

std::string DateTimeOf(int index)
{
    const int second = kStartHour * 3600 + index * kSecondsApart;
    char text[32];
    std::snprintf(text, sizeof text, "2008:03:05 %02d:%02d:%02d", second / 3600, second / 60 % 60,
                  second % 60);
    return text;
}

std::string Sentence(const char* body)
{
    unsigned sum = 0;
    for (const char* p = body; *p != '\0'; ++p)
    {
        sum ^= static_cast<unsigned char>(*p);
    }
    char line[192];
    std::snprintf(line, sizeof line, "$%s*%02X\n", body, sum);
    return line;
}

// One fix every 5 s from the first capture time to past the last, walking north-east.
std::string Log(int pictures)
{
    std::string log = "@Dodidor/ver1.0/wgs-84/gps-tq3.0\n";
    const int first = kStartHour * 3600 - 60;
    const int last = kStartHour * 3600 + pictures * kSecondsApart + 60;
    for (int second = first; second <= last; second += 5)
    {
        const long long lat = 21390000 + second * 7LL;
        const long long lon = 83850000 + second * 11LL;
        char position[64];
        std::snprintf(position, sizeof position, "%02lld%02lld.%04lld,N,%03lld%02lld.%04lld,E",
                      lat / 600000, lat % 600000 / 10000, lat % 10000, lon / 600000,
                      lon % 600000 / 10000, lon % 10000);
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.000", second / 3600, second / 60 % 60,
                      second % 60);
        char body[160];
        std::snprintf(body, sizeof body, "GPGGA,%s,%s,1,08,1.2,45.0,M,39.5,M,,0000", time,
                      position);
        log += Sentence(body);
        log += Sentence("GPGSA,A,3,04,05,09,12,17,20,24,28,,,,,2.1,1.2,1.7");
        std::snprintf(body, sizeof body, "GPRMC,%s,A,%s,5.5,54.7,050308,,,A", time, position);
        log += Sentence(body);
        log += Sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A");
    }
    return log;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Picture i is taken at i x 2 s; the names are shuffled against the times, as files of
// two cameras or renamed copies would be, so each insert lands anywhere in the list.
std::vector<XpString> WritePictures(const std::string& folder, int count)
{
    std::vector<int> times(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        times[static_cast<std::size_t>(i)] = i;
    }
    std::shuffle(times.begin(), times.end(), std::mt19937(7));
    std::vector<XpString> paths;
    for (int i = 0; i < count; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/IMG_%05d.JPG", i);
        const std::string path = folder + name;
        const int time = times[static_cast<std::size_t>(i)];
        WriteFile(path, Jpeg(Exif(DateTimeOf(time)), static_cast<unsigned>(time)));
        paths.emplace_back(XpString(XpStringA(path.c_str())));
    }
    return paths;
}

class AddCounter : public IContentEvent
{
public:
    void OnContentSelected(int, bool) override {}
    void OnContentDataChanged(int, int) override {}
    void OnContentAddBegin() override {}
    void OnContentAdded(int, int) override { ++added; }
    void OnContentAddEnd(int bits) override { endBits = bits; }
    void OnContentSetEmpty() override {}
    void OnContentRemoveBegin(int) override {}
    void OnContentRemoved(int) override {}
    void OnContentRemoveEnd(int) override {}
    void OnContentMatchingEnd(int) override {}
    int added = 0;
    int endBits = -1;
};

// Adds the pictures to a fresh list and returns the milliseconds the add took.
double TimeAdd(const std::vector<XpString>& pictures, const XpString& log, int* listed, int* bits)
{
    CEventHandlerManager dispatcher;
    dispatcher.Start();
    CContentManager::SetContentEventHandler(&dispatcher);
    CLogManager::SetLogEventHandler(&dispatcher);
    CLogContent::EnablePointCache();
    DBManager::ResetLoadFlags();
    Cartela::Map::IMapEngine* engine = Cartela::Map::CMapEngineCreator::CreateEngine();
    void* out = nullptr;
    Cartela::Map::Marker::IMarkerManager* markers = nullptr;
    Cartela::Map::LogTrack::ILogTrackManager* tracks = nullptr;
    if (engine->GetManager(Cartela::Map::IMapEngine::kMarkerManager, &out) == Cartela::Map::kMapOk)
    {
        markers = static_cast<Cartela::Map::Marker::IMarkerManager*>(out);
    }
    if (engine->GetManager(Cartela::Map::IMapEngine::kLogTrackManager, &out) ==
        Cartela::Map::kMapOk)
    {
        tracks = static_cast<Cartela::Map::LogTrack::ILogTrackManager*>(out);
    }
    CMachingStrategy strategy;
    CLogManager logs;
    logs.SetStrategy(&strategy);
    logs.SetLogTrackManager(tracks);
    auto contents = std::make_unique<CContentManager>();
    contents->SetLogDataProvider(&logs);
    logs.AddLogContentEvent(contents.get());
    logs.SetContentProvider(contents.get());
    contents->SetMarkerManager(markers);
    AddCounter counter;
    contents->AddContentEvent(&counter);
    if (logs.AddLogs({log}, 0, 0x0A) != S_OK)
    {
        std::fprintf(stderr, "the log was not taken\n");
    }

    const Clock::time_point start = Clock::now();
    contents->AddFiles(pictures);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    *listed = contents->GetCount();
    *bits = counter.endBits;

    contents->RemoveContentEvent(&counter);
    logs.RemoveLogContentEvent(contents.get());
    logs.SetContentProvider(nullptr);
    contents->SetLogDataProvider(nullptr);
    dispatcher.Stop();
    engine->Shutdown();
    contents.reset();
    logs.SetLogTrackManager(nullptr);
    engine->Release();
    CLogManager::SetLogEventHandler(nullptr);
    CContentManager::SetContentEventHandler(nullptr);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--write")
    {
        const int count = std::max(1, std::atoi(argv[2]));
        std::filesystem::create_directories(argv[3]);
        WritePictures(argv[3], count);
        WriteFile(std::string(argv[3]) + "/trip.log", Log(count));
        return 0;
    }
    const int small = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int large = argc > 2 ? std::max(small, std::atoi(argv[2])) : 10000;

    char pattern[] = "/tmp/trailmark-add-contents-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
    {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = pattern;
    // The log list keeps its database under the user's data folder: a private one here.
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    std::filesystem::create_directories(root + "/pictures");
    std::filesystem::create_directories(root + "/data");
    std::filesystem::create_directories(root + "/config");

    std::printf("writing %d pictures...\n", large);
    std::vector<XpString> all = WritePictures(root + "/pictures", large);
    WriteFile(root + "/trip.log", Log(large));
    const XpString log(XpStringA((root + "/trip.log").c_str()));
    // The small run takes every (large / small)-th picture, so both span the same day.
    std::vector<XpString> some;
    for (int i = 0; i < large && static_cast<int>(some.size()) < small;
         i += std::max(1, large / small))
    {
        some.push_back(all[static_cast<std::size_t>(i)]);
    }

    int listed = 0;
    int bits = 0;
    const double smallMs = TimeAdd(some, log, &listed, &bits);
    std::printf("%6zu pictures: %8.1f ms, %.3f ms per file (listed %d, result bits 0x%02X)\n",
                some.size(), smallMs, smallMs / static_cast<double>(some.size()), listed, bits);
    const double largeMs = TimeAdd(all, log, &listed, &bits);
    std::printf("%6zu pictures: %8.1f ms, %.3f ms per file (listed %d, result bits 0x%02X)\n",
                all.size(), largeMs, largeMs / static_cast<double>(all.size()), listed, bits);
    const double ratio =
        (largeMs / static_cast<double>(all.size())) / (smallMs / static_cast<double>(some.size()));
    std::printf("per-file ratio (%zu vs %zu files): %.2f\n", all.size(), some.size(), ratio);

    std::filesystem::remove_all(root);
    return 0;
}
