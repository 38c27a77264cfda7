// bench-libs: model media foundation
//
// Saves that race another program's appends. Four writers (the save's default) replace
// pictures over and over, each through the save's writer pool and commit gate, while a
// second process opens a picture by its name, appends one numbered record, closes it, and
// goes on to the next picture. When both are done, every file in the folder is read and
// the records found are counted: a record in no file is an append the saves lost. A
// record in a file beside the pictures is one kept aside (a new file another program
// wrote into while the names were traded back).
//
// The writer copies the picture whole and stamps its first bytes, so every record the
// picture held when it was read is carried into the new file; only the replace step
// itself can lose one.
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

#include "bench/support/BenchTools.h"
#include "foundation/XpAbstractFile.h"
#include "foundation/XpCommitGate.h"
#include "foundation/XpFileSys.h"
#include "media/XpPictureReplace.h"
#include "model/SaveWriterPool.h"

namespace
{

constexpr int kWriters = 4;
constexpr size_t kPictureBytes = 512 * 1024;
constexpr char kRecordStart[] = "<A";

std::string PicturePath(const std::string& folder, int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%04d.JPG", index);
    return folder + name;
}

// The whole picture copied, its first bytes stamped with the save's number.
XpError CopyStamped(XpAbstractFile& source, XpAbstractFile& target, unsigned save)
{
    std::vector<char> buffer(1 << 16);
    bool first = true;
    for (;;)
    {
        uint64_t got = 0;
        const XpError error = source.Read(buffer.data(), buffer.size(), &got);
        if (first && got >= 16)
            std::snprintf(buffer.data(), 16, "SAVED %08u", save);
        first = false;
        if (got > 0)
        {
            uint64_t put = 0;
            if (target.Write(buffer.data(), got, &put) != XP_S_OK || put != got)
                return XP_E_CANNOT_WRITE;
        }
        if (error == XP_E_END_OF_DATA || got < buffer.size())
            return XP_S_OK;
        if (error != XP_S_OK)
            return error;
    }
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

// The record numbers in one file.
void CollectRecords(const std::string& path, std::set<unsigned>* found)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = bytes.find(kRecordStart); at != std::string::npos;
         at = bytes.find(kRecordStart, at + 1))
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
        bench::WriteFile(PicturePath(folder, i), std::string(kPictureBytes, char('a' + i % 26)));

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
                    return XpPictureReplace(
                        *written,
                        [&gate, number](XpAbstractFile& source, XpAbstractFile& target)
                        {
                            const XpError copied = CopyStamped(source, target, number);
                            return copied != XP_S_OK ? copied : gate.AwaitCommit(target);
                        },
                        gate);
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
