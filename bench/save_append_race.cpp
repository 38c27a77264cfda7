// bench-libs: model media foundation
//
// Saves that race another program's appends. Four writers (the save's default) write GPS
// positions into pictures over and over with the program's own JPEG writer, each through
// the save's writer pool and commit gate, while a second process opens a picture by its
// name, appends one numbered record after its end, closes it, and goes on to the next
// picture. When both are done, every file in the folder is read and the records found are
// counted: a record in no file is an append the saves lost. A record in a file beside the
// pictures is one kept aside (a new file another program wrote into while the names were
// traded back).
//
// The JPEG writer carries the bytes after the picture's end into the new file, up to the
// size the picture had when the save opened it; so every record the picture held when it
// was read is carried over, and a record appended after that must make the save step back.
//
//   save_append_race [appends, default 50000] [seconds, default 60] [pictures, default 8]
//                    [longest pause between appends in microseconds, default 400]
//   TMPDIR chooses the disk. Ends after the appends or the seconds, whichever comes first.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "bench/support/BenchTools.h"
#include "bench/support/CameraJpeg.h"
#include "foundation/XpCommitGate.h"
#include "foundation/XpFileSys.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "model/SaveWriterPool.h"

namespace
{

constexpr int kWriters = 4;
constexpr char kRecordStart[] = "<A";

std::string PicturePath(const std::string& folder, int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%04d.JPG", index);
    return folder + name;
}

// A position that changes with every save, so every save writes a new file.
void SetPosition(XpGPSInfo& gps, unsigned save)
{
    gps.GPSVersionID.Set(2, 2, 0, 0);
    gps.GPSLatitudeRef.Set('N');
    gps.GPSLatitude.Set(35, 1, 39, 1, save % 6000, 100);
    gps.GPSLongitudeRef.Set('E');
    gps.GPSLongitude.Set(139, 1, 44, 1, 2886, 100);
    gps.GPSMapDatum.Set("WGS-84");
}

// The other program: appends numbered records by name until the count or the time is
// reached; returns how many it made.
unsigned AppendRecords(const std::string& folder, int pictures, unsigned count, int pause,
                       bench::Clock::time_point end)
{
    std::mt19937 random(12345);
    unsigned made = 0;
    for (unsigned record = 0; record < count && bench::Clock::now() < end; ++record)
    {
        const int fd = ::open(PicturePath(folder, int(record % unsigned(pictures))).c_str(),
                              O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            continue;
        char text[32];
        const int length = std::snprintf(text, sizeof text, "\n%s%09u>\n", kRecordStart, record);
        if (::write(fd, text, size_t(length)) == length)
            ++made;
        ::close(fd);
        // A little pause now and then, so the pictures are not changed in every save.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % unsigned(pause)));
    }
    return made;
}

// The record numbers in one file: those after the picture's end (its last EOI marker),
// where the appends go; the compressed data before it is never read as a record.
void CollectRecords(const std::string& path, std::set<unsigned>* found)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = bytes.rfind("\xFF\xD9");
    for (size_t at = bytes.find(kRecordStart, end == std::string::npos ? 0 : end);
         at != std::string::npos; at = bytes.find(kRecordStart, at + 1))
    {
        unsigned record = 0;
        if (std::sscanf(bytes.c_str() + at, "<A%9u>", &record) == 1)
            found->insert(record);
    }
}

struct Tally
{
    unsigned saved = 0;
    unsigned changed = 0; // another program's change seen: the picture kept as it was
    unsigned failed = 0;
};

void Count(XpError result, Tally* tally)
{
    if (result == XP_S_OK)
        ++tally->saved;
    else if (result == XP_E_SOURCE_CHANGED)
        ++tally->changed;
    else
        ++tally->failed;
}

} // namespace

int main(int argc, char** argv)
{
    const unsigned appends = argc > 1 ? unsigned(std::atoi(argv[1])) : 50000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    const int pictures = std::max(kWriters + 1, argc > 3 ? std::atoi(argv[3]) : 8);
    const int pause = std::max(1, argc > 4 ? std::atoi(argv[4]) : 400);
    const std::string folder = bench::MakeWorkFolder("save_append_race");
    if (folder.empty())
    {
        std::perror("work folder");
        return 1;
    }
    for (int i = 0; i < pictures; ++i)
        bench::WriteFile(PicturePath(folder, i),
                         bench::Encode(640, 480, unsigned(i + 1),
                                       {{JPEG_APP0 + 1, bench::ExifWithThumbnail(bench::Encode(
                                                            160, 120, unsigned(i + 1), {}))}}));

    const auto start = bench::Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    int report[2];
    if (pipe(report) != 0)
        return 1;
    const pid_t appender = fork();
    if (appender == 0)
    {
        const unsigned made = AppendRecords(folder, pictures, appends, pause, end);
        (void)!write(report[1], &made, sizeof made);
        _exit(0);
    }

    Tally tally;
    {
        // As the save walk does: up to four writes at once, each let through in order.
        SaveWriterPool pool(kWriters);
        unsigned save = 0;
        while (waitpid(appender, nullptr, WNOHANG) == 0)
        {
            const std::string path = PicturePath(folder, int(save % unsigned(pictures)));
            const unsigned number = save++;
            pool.Submit(
                [path, number](IXpCommitGate& gate, XpString* written)
                {
                    *written = XpFileSys::FromNative(path.c_str());
                    XpGPSInfo gps;
                    SetPosition(gps, number);
                    XpImageIoJpeg writer;
                    return writer.WriteGPSInfo(*written, gps, true, nullptr, gate);
                });
            if (pool.Pending() >= kWriters)
                Count(pool.FinishOldest(nullptr), &tally);
        }
        while (pool.Pending() > 0)
            Count(pool.FinishOldest(nullptr), &tally);
        (void)pool.FlushFolders();
    }
    unsigned made = 0;
    if (read(report[0], &made, sizeof made) != sizeof made)
        return 1;

    std::set<unsigned> inPictures;
    std::set<unsigned> aside;
    unsigned asideFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        const bool picture = name.rfind("IMG_", 0) == 0;
        CollectRecords(entry.path().string(), picture ? &inPictures : &aside);
        asideFiles += picture ? 0 : 1;
    }
    unsigned found = 0;
    unsigned onlyAside = 0;
    for (unsigned record = 0; record < appends; ++record)
    {
        found += inPictures.count(record) + aside.count(record) > 0 ? 1 : 0;
        onlyAside += inPictures.count(record) == 0 && aside.count(record) > 0 ? 1 : 0;
    }
    const double ms = bench::Ms(start, bench::Clock::now());
    std::printf("appends made %u, saves tried %u (%u saved, %u kept for another program's "
                "change, %u failed) in %.1f s\n",
                made, tally.saved + tally.changed + tally.failed, tally.saved, tally.changed,
                tally.failed, ms / 1000);
    std::printf("appends lost %u; found only in the %u file(s) kept beside the pictures: %u\n",
                made - std::min(made, found), asideFiles, onlyAside);
    std::filesystem::remove_all(folder);
    return made == found ? 0 : 2;
}
