// bench-libs: media foundation
//
// The peak memory of the GPS write on very large pictures with several writers at once.
// Makes 100-megapixel camera-like JPEGs (10000x10000, EXIF with a thumbnail) whose scans
// take the paths of the write: the camera's own (optimised) Huffman tables, and a
// progressive picture. For each, in a child process of its own (whose peak resident size
// the system reports when it ends), WRITERS threads write the GPS position into copies at
// once:
//   save:    the program's write (XpImageIoJpeg::WriteGPSInfoAs), whatever path it takes
//   library: the rewrite forced through the JPEG library (coefficients read, written and
//            read back), which the process budget bounds
// Prints per picture and road: wall milliseconds and the child's peak resident size.
//
//   jpeg_rewrite_memory [writers, default 4] [megapixels, default 100]
//   TMPDIR chooses where the pictures go (each copy is as large as the picture).

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchTools.h"
#include "bench/support/CameraJpeg.h"
#include "foundation/XpFile.h"
#include "foundation/XpFileSys.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "media/XpJpegTranscode.h"

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

// A picture of `side` x `side` with its own optimised tables, or progressive, with the
// segments a camera writes; encoded a band at a time (the progressive encoder holds the
// whole picture's coefficients, which is why this runs in a child too).
std::string EncodeLarge(int side, bool progressive)
{
    const std::string exif = bench::ExifWithThumbnail(bench::Encode(160, 120, 3, {}));
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(side);
    info.image_height = JDIMENSION(side);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    info.write_JFIF_header = FALSE;
    info.optimize_coding = TRUE;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      unsigned(exif.size()));
    std::vector<uint8_t> row(size_t(side) * 3);
    unsigned noise = 2654435761u;
    while (info.next_scanline < info.image_height)
    {
        const int y = int(info.next_scanline);
        for (int x = 0; x < side; ++x)
        {
            noise = noise * 1103515245u + 12345u;
            const int n = int((noise >> 16) % 9);
            row[size_t(x) * 3] = uint8_t((x / 7 + y / 5 + n) & 0xFF);
            row[size_t(x) * 3 + 1] = uint8_t(((x ^ y) / 3 + n) & 0xFF);
            row[size_t(x) * 3 + 2] = uint8_t((y / 11 + (x * y >> 12) + n) & 0xFF);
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

XpString Native(const std::string& path)
{
    return XpFileSys::FromNative(path.c_str());
}

// The child's work: `writers` threads write copies of `picture` at once.
int RunWriters(const std::string& road, const std::string& picture, int writers)
{
    XpGPSInfo gps;
    gps.GPSVersionID.Set(2, 2, 0, 0);
    gps.GPSLatitudeRef.Set('N');
    gps.GPSLatitude.Set(35, 1, 39, 1, 2916, 100);
    gps.GPSLongitudeRef.Set('E');
    gps.GPSLongitude.Set(139, 1, 44, 1, 2886, 100);
    std::vector<std::thread> threads;
    std::vector<XpError> results(size_t(writers), XP_S_OK);
    for (int i = 0; i < writers; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                const std::string target = picture + ".out" + std::to_string(i);
                if (road == "save")
                {
                    XpImageIoJpeg jpeg;
                    results[size_t(i)] =
                        jpeg.WriteGPSInfoAs(Native(target), Native(picture), gps, true, nullptr);
                }
                else
                {
                    XpFile source, out;
                    XpError error = source.OpenPath(Native(picture), XP_FILE_READ);
                    if (error == XP_S_OK)
                        error = out.OpenPath(Native(target), XP_FILE_READ | XP_FILE_WRITE);
                    if (error == XP_S_OK)
                        error = XpJpegTranscode(source, out, "", nullptr, -1,
                                                XpJpegTranscodeMode::LibraryOnly);
                    results[size_t(i)] = error;
                }
                std::filesystem::remove(target);
            });
    }
    for (std::thread& t : threads)
        t.join();
    int failed = 0;
    for (const XpError error : results)
        failed += error != XP_S_OK ? 1 : 0;
    return failed == 0 ? 0 : 1;
}

struct ChildRun
{
    bool ok = false;
    double ms = 0;
    long peakKb = 0;
};

ChildRun RunChild(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ChildRun run;
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.ms = bench::Ms(start, Clock::now());
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--make")
    {
        bench::WriteFile(argv[2], EncodeLarge(std::atoi(argv[3]), std::string(argv[4]) == "1"));
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "--write")
        return RunWriters(argv[2], argv[3], std::max(1, std::atoi(argv[4])));

    const int writers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    const int megapixels = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const int side = int(std::lround(std::sqrt(megapixels * 1e6)));
    const std::string root = bench::MakeWorkFolder("jpeg_rewrite_memory");
    if (root.empty())
    {
        std::perror("mkdtemp");
        return 1;
    }
    const ChildRun idle = RunChild({"jpeg_rewrite_memory", "--write", "save", "/nonexistent", "1"});
    std::printf("%d writers at once on %dx%d pictures; a child that writes nothing peaks at "
                "%.0f MB\n",
                writers, side, side, idle.peakKb / 1024.0);
    bool sound = true;
    for (const bool progressive : {false, true})
    {
        const std::string picture = root + (progressive ? "/progressive.jpg" : "/own-tables.jpg");
        if (!RunChild({"jpeg_rewrite_memory", "--make", picture, std::to_string(side),
                       progressive ? "1" : "0"})
                 .ok)
        {
            std::fprintf(stderr, "could not make %s\n", picture.c_str());
            sound = false;
            continue;
        }
        const double mb = double(std::filesystem::file_size(picture)) / 1e6;
        for (const char* road : {"save", "library"})
        {
            const ChildRun run = RunChild(
                {"jpeg_rewrite_memory", "--write", road, picture, std::to_string(writers)});
            std::printf("%-12s %6.1f MB  %-8s %s  %8.0f ms  peak %6.0f MB\n",
                        progressive ? "progressive" : "own tables", mb, road,
                        run.ok ? "written" : "FAILED ", run.ms, run.peakKb / 1024.0);
            sound &= run.ok;
        }
    }
    std::filesystem::remove_all(root);
    return sound ? 0 : 1;
}
