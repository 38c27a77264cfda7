// bench-libs: media foundation
//
// Geotags a folder of generated 12-megapixel JPEGs (camera-like: EXIF with a 160 x 120
// thumbnail, baseline with the standard Huffman tables) and prints, from the same run,
// milliseconds per file for: this program's GPS writer (complete new file, flushed to the
// disk, checked, renamed over the picture), exiftool -geotag on a copy of the same folder,
// and a plain copy of the same bytes (the floor), without and with the flush.
//
//   media_geotag [file count, default 200] [folder, default a fresh one under /tmp]

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/support/BenchTools.h"
#include "bench/support/CameraJpeg.h"
#include "foundation/XpFile.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpMemoryFile.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "media/XpJpegTranscode.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"

namespace
{

using bench::Encode;
using bench::ExifWithThumbnail;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

using bench::Clock;
using bench::Ms;
using bench::WriteFile;

bool CopyFile(const std::string& from, const std::string& to, bool flush)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    static std::vector<char> buffer(1 << 20);
    while (ok)
    {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        ok = ::write(out, buffer.data(), size_t(got)) == got;
    }
    if (ok && flush)
        ok = ::fsync(out) == 0;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return ok;
}

void FillGps(XpGPSInfo& gps)
{
    gps.GPSVersionID.Set(2, 2, 0, 0);
    gps.GPSLatitudeRef.Set('N');
    gps.GPSLatitude.Set(35, 1, 39, 1, 2916, 100);
    gps.GPSLongitudeRef.Set('E');
    gps.GPSLongitude.Set(139, 1, 44, 1, 2886, 100);
    gps.GPSAltitudeRef.Set(0);
    gps.GPSAltitude.Set(425, 10);
    gps.GPSTimeStamp.Set(5, 1, 5, 1, 9, 1);
    gps.GPSMapDatum.Set("WGS-84");
    gps.GPSDateStamp.Set("2009:03:07");
}

// A track around the pictures' capture time for exiftool -geotag.
void WriteTrack(const std::string& path)
{
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\"><trk><trkseg>\n";
    for (int minute = 0; minute <= 120; ++minute)
    {
        char when[64];
        std::snprintf(when, sizeof when, "2009-03-07T%02d:%02d:00Z", 13 + minute / 60, minute % 60);
        out << "<trkpt lat=\"" << 35.6581 + minute * 1e-4 << "\" lon=\"" << 139.7413 + minute * 1e-4
            << "\"><ele>42.5</ele><time>" << when << "</time></trkpt>\n";
    }
    out << "</trkseg></trk></gpx>\n";
}

std::string Name(const std::string& folder, int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%04d.JPG", i);
    return folder + name;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    std::string root = argc > 2 ? argv[2] : std::string();
    if (root.empty())
    {
        char pattern[] = "/tmp/media_geotag_XXXXXX";
        root = mkdtemp(pattern);
    }
    const std::string ours = root + "/writer", theirs = root + "/exiftool", copies = root + "/copy",
                      flushed = root + "/copy-fsync", originals = root + "/originals";
    for (const std::string& f : {ours, theirs, copies, flushed, originals})
        ::mkdir(f.c_str(), 0755);

    // Every file is a picture of its own.
    const auto g0 = Clock::now();
    size_t totalBytes = 0;
    for (int i = 0; i < count; ++i)
    {
        const std::string bytes =
            Encode(kWidth, kHeight, unsigned(i + 1),
                   {{JPEG_APP0 + 1, ExifWithThumbnail(Encode(160, 120, unsigned(i + 1), {}))}});
        totalBytes += bytes.size();
        WriteFile(Name(originals, i), bytes);
        WriteFile(Name(ours, i), bytes);
        WriteFile(Name(theirs, i), bytes);
    }
    ::sync();
    const auto g1 = Clock::now();
    std::printf("%d different files of %dx%d, %.2f MB on average; generated in %.1f s\n", count,
                kWidth, kHeight, double(totalBytes) / count / 1e6, Ms(g0, g1) / 1000);

    XpGPSInfo gps;
    FillGps(gps);
    XpImageIoJpeg writer;
    const auto w0 = Clock::now();
    int failures = 0;
    for (int i = 0; i < count; ++i)
        failures +=
            writer.WriteGPSInfo(XpFileSys::FromNative(Name(ours, i).c_str()), gps, true) != XP_S_OK;
    const auto w1 = Clock::now();

    const std::string track = root + "/track.gpx";
    WriteTrack(track);
    const std::string command =
        "TZ=UTC exiftool -q -q -overwrite_original -geotag '" + track + "' '" + theirs + "'";
    ::sync(); // each measurement starts with nothing left to write back
    const auto e0 = Clock::now();
    const int exiftoolStatus = std::system(command.c_str());
    const auto e1 = Clock::now();

    // For reference: the library's own coefficient copy (Huffman decode and encode), which
    // the writer replaces by copying the scan where that gives the same bytes.
    const int libraryCount = count < 20 ? count : 20;
    const std::string segment = ExifWithThumbnail(Encode(160, 120, 1, {}));
    const auto l0 = Clock::now();
    for (int i = 0; i < libraryCount; ++i)
    {
        XpFile source(XpFileSys::FromNative(Name(originals, i).c_str()));
        XpMemoryFile target;
        failures += source.Open(XP_FILE_READ) != XP_S_OK ||
                    XpJpegTranscode(source, target, segment, nullptr, -1,
                                    XpJpegTranscodeMode::LibraryOnly) != XP_S_OK;
    }
    const auto l1 = Clock::now();

    ::sync();
    const auto c0 = Clock::now();
    for (int i = 0; i < count; ++i)
        failures += !CopyFile(Name(originals, i), Name(copies, i), false);
    const auto c1 = Clock::now();
    ::sync();
    const auto c1b = Clock::now();
    for (int i = 0; i < count; ++i)
        failures += !CopyFile(Name(originals, i), Name(flushed, i), true);
    const auto c2 = Clock::now();

    const std::string check = "exiftool -s -s -s -GPSLatitude '" + Name(theirs, 0) + "'";
    FILE* pipe = ::popen(check.c_str(), "r");
    char answer[64] = {};
    const bool tagged =
        pipe != nullptr && std::fgets(answer, sizeof answer, pipe) != nullptr && answer[0] != '\0';
    if (pipe != nullptr)
        ::pclose(pipe);
    std::printf("this writer (new file + fsync + check + rename): %7.2f ms/file%s\n",
                Ms(w0, w1) / count, failures ? "  (FAILURES)" : "");
    std::printf("exiftool -geotag (one process, whole folder):     %7.2f ms/file%s\n",
                Ms(e0, e1) / count, exiftoolStatus == 0 && tagged ? "" : "  (exiftool failed)");
    std::printf("library coefficient copy (in memory, %d files):  %7.2f ms/file\n", libraryCount,
                Ms(l0, l1) / libraryCount);
    std::printf("plain copy:                                      %7.2f ms/file\n",
                Ms(c0, c1) / count);
    std::printf("plain copy + fsync:                              %7.2f ms/file\n",
                Ms(c1b, c2) / count);
    if (argc <= 2)
        std::system(("rm -rf '" + root + "'").c_str());
    return failures == 0 ? 0 : 1;
}
