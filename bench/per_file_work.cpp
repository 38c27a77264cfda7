// bench-libs: model media foundation
//
// The work the program does on each picture, one picture at a time, on generated
// 4000x3000 camera-like JPEGs (EXIF with a thumbnail, XMP, ICC profile, comment):
//   add:  the content file made by detection, its record read, its thumbnail loaded
//   save: the GPS position and capture time written (complete new file, flushed, checked,
//         renamed over the picture), as the save walk does for each picture
// Prints per picture: milliseconds (best of GEOTAG_BENCH_ROUNDS rounds, 3), system calls
// (when strace is installed: the same work once more in a child under strace -c), and the
// bytes of large heap blocks (256 KB and up) taken, counted in sizes of the picture (a
// whole-file copy in memory counts about 1). The end-to-end comparison with gpscorrelate
// is geotag_end_to_end's.
//
//   per_file_work [count, default 40]
//   TMPDIR chooses the disk (a tmpfs there leaves only the CPU's share).

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/BenchTools.h"
#include "bench/support/CameraJpeg.h"
#include "foundation/XpDateTime.h"
#include "foundation/XpFileSys.h"
#include "media/XpFormatChecker.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "media/XpPixmap.h"
#include "model/ContentFileFactory.h"
#include "model/IContentFile.h"

extern char** environ;

// Large heap blocks, counted where every allocation passes (glibc's own entry points).
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);

namespace
{

constexpr size_t kLargeBlock = 256 * 1024;
std::atomic<unsigned long long> g_largeBytes{0};

void CountBlock(size_t size)
{
    if (size >= kLargeBlock)
        g_largeBytes += size;
}

} // namespace

extern "C" void* malloc(size_t size)
{
    CountBlock(size);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    CountBlock(count * size);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size)
{
    CountBlock(size);
    return __libc_realloc(block, size);
}

namespace
{

using bench::Clock;
using bench::Ms;
using bench::WriteFile;

std::string Name(const std::string& folder, int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%04d.JPG", i);
    return folder + name;
}

std::string Picture(int i)
{
    const unsigned seed = unsigned(i + 1);
    const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>";
    return bench::Encode(
        4000, 3000, seed,
        {{JPEG_APP0 + 1,
          bench::ExifWithThumbnail(bench::Encode(160, 120, seed, {}), "2008:03:05 10:11:12")},
         {JPEG_APP0 + 1, xmp},
         {JPEG_APP0 + 2, std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(400, 'p')},
         {JPEG_COM, "picture " + std::to_string(i)}});
}

// --- the two kinds of work -----------------------------------------------------------

bool Add(const std::string& path)
{
    ContentFileFactory factory{std::vector<int>{XP_FORMAT_JPEG}};
    std::unique_ptr<IContentFile> content(factory.CreateContentFile(
        XpFileSys::FromNative(path.c_str()), ContentFileFactory::kDetect));
    return content != nullptr && content->ReadInfo() == 0 &&
           content->LoadThumbnail(nullptr) != nullptr;
}

bool Save(const std::string& path)
{
    XpGPSInfo gps;
    gps.GPSVersionID.Set(2, 2, 0, 0);
    gps.GPSLatitudeRef.Set('N');
    gps.GPSLatitude.Set(35, 1, 39, 1, 2916, 100);
    gps.GPSLongitudeRef.Set('E');
    gps.GPSLongitude.Set(139, 1, 44, 1, 2886, 100);
    gps.GPSMapDatum.Set("WGS-84");
    const XpDateTime captureTime(2008, 3, 5, 10, 11, 13);
    XpImageIoJpeg jpeg;
    return jpeg.WriteGPSInfo(XpFileSys::FromNative(path.c_str()), gps, true, &captureTime) ==
           XP_S_OK;
}

// Runs the work on every picture of the folder; false at the first failure.
bool RunWork(const std::string& kind, const std::string& folder, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const bool ok = kind == "add" ? Add(Name(folder, i)) : Save(Name(folder, i));
        if (!ok)
        {
            std::fprintf(stderr, "%s failed on %s\n", kind.c_str(), Name(folder, i).c_str());
            return false;
        }
    }
    return true;
}

// --- system calls through strace -------------------------------------------------------

bool Installed(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

int Spawn(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// strace -c's table: system call -> calls.
std::map<std::string, long> CountCalls(const std::string& self, const std::string& kind,
                                       const std::string& folder, int count)
{
    std::map<std::string, long> calls;
    const std::string report = folder + "/strace-" + kind + ".txt";
    if (Spawn({"strace", "-c", "-q", "-o", report, self, "--only", kind, folder,
               std::to_string(count)}) != 0)
        return calls;
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        // "% time  seconds  usecs/call  calls  [errors]  syscall"
        if (words.size() < 5 || words[0].find_first_not_of("0123456789.") != std::string::npos)
            continue;
        calls[words.back()] = std::atol(words[3].c_str());
    }
    return calls;
}

void PrintCalls(const char* kind, const std::map<std::string, long>& calls, int count)
{
    if (calls.empty())
    {
        std::printf("  %s: system calls not counted (strace missing or failed)\n", kind);
        return;
    }
    long total = 0;
    for (const auto& [name, n] : calls)
        total += name == "total" ? 0 : n;
    auto per = [&](const char* name)
    {
        const auto found = calls.find(name);
        return found == calls.end() ? 0.0 : double(found->second) / count;
    };
    std::printf("  %s: %.1f system calls per picture (lseek %.1f, fstat %.1f, read %.1f, "
                "pread64 %.1f, write %.1f, openat %.1f)\n",
                kind, double(total) / count, per("lseek"), per("fstat") + per("newfstatat"),
                per("read"), per("pread64"), per("write"), per("openat"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--only") == 0)
        return RunWork(argv[2], argv[3], std::atoi(argv[4])) ? 0 : 1;
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const char* roundsText = std::getenv("GEOTAG_BENCH_ROUNDS");
    const int rounds = roundsText != nullptr ? std::max(1, std::atoi(roundsText)) : 3;
    const std::string root = bench::MakeWorkFolder("per_file_work");
    if (root.empty())
    {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string originals = root + "/originals", work = root + "/work";
    ::mkdir(originals.c_str(), 0755);
    ::mkdir(work.c_str(), 0755);

    double averageBytes = 0;
    for (int i = 0; i < count; ++i)
    {
        const std::string bytes = Picture(i);
        averageBytes += double(bytes.size()) / count;
        WriteFile(Name(originals, i), bytes);
    }
    auto fresh = [&]
    {
        for (int i = 0; i < count; ++i)
            std::filesystem::copy_file(Name(originals, i), Name(work, i),
                                       std::filesystem::copy_options::overwrite_existing);
        ::sync();
    };

    double bestAdd = 0, bestSave = 0, addBlocks = 0, saveBlocks = 0;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round)
    {
        fresh();
        g_largeBytes = 0;
        Clock::time_point start = Clock::now();
        ok = RunWork("add", work, count);
        const double add = Ms(start, Clock::now());
        addBlocks = double(g_largeBytes.load());
        g_largeBytes = 0;
        start = Clock::now();
        ok = ok && RunWork("save", work, count);
        const double save = Ms(start, Clock::now());
        saveBlocks = double(g_largeBytes.load());
        bestAdd = round == 0 ? add : std::min(bestAdd, add);
        bestSave = round == 0 ? save : std::min(bestSave, save);
    }
    std::printf("%d different 4000x3000 camera-like JPEGs, %.2f MB on average, in %s; best of "
                "%d rounds, one picture at a time\n",
                count, averageBytes / 1e6, root.c_str(), rounds);
    std::printf("add (detect, read, thumbnail): %7.2f ms per picture, large heap blocks %.2f "
                "picture sizes\n",
                bestAdd / count, addBlocks / count / averageBytes);
    std::printf("save (write, flush, check, rename): %7.2f ms per picture, large heap blocks "
                "%.2f picture sizes\n",
                bestSave / count, saveBlocks / count / averageBytes);
    if (ok && Installed("strace"))
    {
        fresh();
        PrintCalls("add", CountCalls(argv[0], "add", work, count), count);
        PrintCalls("save", CountCalls(argv[0], "save", work, count), count);
    }
    std::filesystem::remove_all(root);
    return ok ? 0 : 1;
}
