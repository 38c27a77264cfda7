// bench-libs: model media foundation
//
// The whole geotagging save, end to end, against the peers in the same run. This program's
// own road: the log is parsed, every picture becomes a content file and reads its record,
// is matched against the log, and the save walk writes the positions (complete new file,
// flushed, checked, renamed over the picture). On fresh copies of the same pictures:
// gpscorrelate -z (its GPX made once beforehand by gpsbabel from the same log) and
// exiftool -geotag, and a plain copy of the files as the floor. Prints milliseconds per
// file for each, the ratios, and how many positions differ from this program's by more
// than 0.5 m (the peers must write the same places).
//
//   geotag_end_to_end [count]                 generated corpus: `count` (200) different
//                                             4000x3000 camera-like JPEGs (EXIF with a
//                                             thumbnail, XMP, ICC profile, comment) and a
//                                             3-hour log at one fix a second
//   geotag_end_to_end <folder> <log> [zone]   the JPEGs of a folder (copied, never changed)
//                                             and a logger log; zone is the camera clock's
//                                             offset from UTC, +HH:MM (default +09:00)
//
// The best of GEOTAG_BENCH_ROUNDS rounds (3) counts for each tool, every round on fresh
// copies. GEOTAG_BENCH_WRITERS=n sets how many pictures the save writes at once (1: one
// after the other, to see what the overlap gains). TMPDIR chooses where the copies go (on
// a tmpfs only the CPU's share is left).

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchTools.h"
#include "bench/support/CameraJpeg.h"
#include "bench/support/LoggerLog.h"
#include "foundation/XpFileSys.h"
#include "media/XpFormatChecker.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "model/CLogVer1CommonParser.h"
#include "model/CMachingStrategy.h"
#include "model/ContentData.h"
#include "model/ContentFileFactory.h"
#include "model/IContentFile.h"
#include "model/SaveRun.h"
#include "model/tests/support/ContentFileList.h"

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kLogSeconds = 3 * 3600;
constexpr int kSpacingSeconds = 50;
constexpr double kEarthRadius = 6371000.0;
constexpr double kTolerance = 0.5;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Runs a program without a shell, so no path or name can change what is run.
int Run(const std::vector<std::string>& arguments, bool quiet = true)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Installed(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    while (!rest.empty())
    {
        const std::size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool CopyFile(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    std::vector<char> buffer(1 << 20);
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
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return ok;
}

// The JPEG names of a folder, sorted.
std::vector<std::string> JpegNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* entry = ::readdir(dir))
        {
            std::string name = entry->d_name;
            const std::size_t dot = name.rfind('.');
            std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (extension == "jpg" || extension == "jpeg")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// --- the generated corpus -------------------------------------------------------------

std::string XmpSegment()
{
    return std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
           "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "rdf:about=\"\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Trailcam X100 Ver.1.02\" "
           "xmp:Rating=\"3\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

void PutBig32(std::string& bytes, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char(value >> (24 - 8 * i));
}

// A display profile header with an empty tag table, in one ICC segment.
std::string IccSegment()
{
    std::string profile(132, '\0');
    PutBig32(profile, 0, uint32_t(profile.size()));
    std::memcpy(&profile[4], "lcms", 4);
    PutBig32(profile, 8, 0x02100000);
    std::memcpy(&profile[12], "mntr", 4);
    std::memcpy(&profile[16], "RGB ", 4);
    std::memcpy(&profile[20], "XYZ ", 4);
    std::memcpy(&profile[36], "acsp", 4);
    PutBig32(profile, 68, 0x0000F6D6);
    PutBig32(profile, 72, 0x00010000);
    PutBig32(profile, 76, 0x0000D32D);
    return std::string("ICC_PROFILE\0\x01\x01", 14) + profile;
}

// Picture i is taken 50 s after picture i - 1, from 5 minutes into the log, camera
// clock in local time (UTC+9).
std::string CaptureTime(int i)
{
    const int second = 300 + i * kSpacingSeconds % (kLogSeconds - 600);
    char text[32];
    std::snprintf(text, sizeof text, "2008:03:05 %02d:%02d:%02d", 9 + second / 3600,
                  second / 60 % 60, second % 60);
    return text;
}

std::string Picture(int i)
{
    const std::string capture = CaptureTime(i);
    const unsigned seed = unsigned(i + 1);
    return bench::Encode(4000, 3000, seed,
                         {{JPEG_APP0 + 1, bench::ExifWithThumbnail(
                                              bench::Encode(160, 120, seed, {}), capture.c_str())},
                          {JPEG_APP0 + 1, XmpSegment()},
                          {JPEG_APP0 + 2, IccSegment()},
                          {JPEG_COM, "Trailcam X100 picture " + std::to_string(i)}});
}

// Encodes on a few threads: the corpus is large and every picture is one of its own.
double MakeCorpus(const std::string& folder, int count)
{
    std::atomic<int> next{0};
    std::atomic<long long> bytes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = next++; i < count; i = next++)
                {
                    char name[32];
                    std::snprintf(name, sizeof name, "/IMG_%04d.JPG", i);
                    const std::string picture = Picture(i);
                    bytes += static_cast<long long>(picture.size());
                    WriteFile(folder + name, picture);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    return double(bytes.load()) / count / 1e6;
}

// --- this program's save --------------------------------------------------------------

using PictureList = contenttest::ContentFileList;

// The dialog's side of the walk without a window: every write is removed, every question
// answered yes, every error counted.
class Exchange : public ISaveExchange
{
public:
    explicit Exchange(PictureList* list) : list_(list) {}
    void ReportCounter(int, int) override {}
    int AskNoGuarantee(const XpString&) override { return kAnswerYes; }
    bool ReportWriteError(XpError, const XpString&) override
    {
        ++errors;
        return true;
    }
    bool RemoveWritten(int position) override
    {
        list_->RemoveContents(0, position);
        return true;
    }
    void ReportFinished(int, int) override {}
    int errors = 0;

private:
    PictureList* list_;
};

struct SaveOutcome
{
    int matched = 0;
    int failed = 0;
    // Of the whole: parsing, reading and matching, before the save walk.
    double preparedMs = 0.0;
};

SaveOutcome SaveWithThisProgram(const std::string& folder, const std::vector<std::string>& names,
                                const std::string& log, int zoneMinutes)
{
    SaveOutcome outcome;
    const Clock::time_point start = Clock::now();
    CLogVer1CommonParser reader;
    std::vector<GPSLogPoint> points;
    if (reader.ReadPoints(XpFileSys::FromNative(log.c_str()), &points) != kLogReadOk)
    {
        outcome.failed = int(names.size());
        return outcome;
    }
    ContentFileFactory factory{std::vector<int>{XP_FORMAT_JPEG}};
    CMachingStrategy strategy;
    PictureList list;
    for (const std::string& name : names)
    {
        IContentFile* content =
            factory
                .CreateContentFile(XpFileSys::FromNative((folder + "/" + name).c_str()),
                                   ContentFileFactory::kDetect)
                .release();
        if (content == nullptr || content->ReadInfo() != 0)
        {
            delete content;
            ++outcome.failed;
            continue;
        }
        ContentData* data = content->GetData();
        strategy.LocatePosition(points, -zoneMinutes, data->captureTime, data->matchedPoint.get(),
                                &data->status, nullptr, nullptr);
        outcome.matched += SaveRun::HasPosition(*data) ? 1 : 0;
        list.Append(content);
    }
    outcome.preparedMs = Ms(start, Clock::now());
    Exchange exchange(&list);
    const char* writers = std::getenv("GEOTAG_BENCH_WRITERS");
    SaveRun(&list, XpString(), &exchange,
            writers != nullptr ? std::atoi(writers) : SaveRun::kDefaultWriters)
        .Run(SaveRun::CountToSave(&list, false));
    outcome.failed += exchange.errors;
    return outcome;
}

// --- checking the places --------------------------------------------------------------

struct Place
{
    bool known = false;
    double latitude = 0.0;
    double longitude = 0.0;
};

bool Degrees(const XpGPSRational3& value, const XpGPSRef& reference, char negative, double* degrees)
{
    uint32_t n[3] = {};
    uint32_t d[3] = {};
    uint16_t letter = 0;
    if (!value.Get(&n[0], &d[0], &n[1], &d[1], &n[2], &d[2]) || !reference.Get(&letter))
        return false;
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        if (d[i] != 0)
            sum += double(n[i]) / d[i] / std::pow(60.0, i);
    }
    *degrees = letter == uint16_t(negative) ? -sum : sum;
    return true;
}

Place ReadPlace(const std::string& path)
{
    Place place;
    XpImageIoJpeg jpeg;
    XpGPSInfo gps;
    if (jpeg.ReadGPSInfo(XpFileSys::FromNative(path.c_str()), gps) != XP_S_OK)
        return place;
    place.known = Degrees(gps.GPSLatitude, gps.GPSLatitudeRef, 'S', &place.latitude) &&
                  Degrees(gps.GPSLongitude, gps.GPSLongitudeRef, 'W', &place.longitude);
    return place;
}

double Metres(const Place& a, const Place& b)
{
    const double radians = M_PI / 180.0;
    const double x =
        (b.longitude - a.longitude) * radians * std::cos((a.latitude + b.latitude) / 2 * radians);
    const double y = (b.latitude - a.latitude) * radians;
    return std::sqrt(x * x + y * y) * kEarthRadius;
}

// Pictures whose place differs from the program's by more than the tolerance, or that
// one of the two left without a place.
int Differing(const std::vector<Place>& ours, const std::string& folder,
              const std::vector<std::string>& names)
{
    int differing = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const Place theirs = ReadPlace(folder + "/" + names[i]);
        if (!ours[i].known || !theirs.known || Metres(ours[i], theirs) > kTolerance)
            ++differing;
    }
    return differing;
}

// "+09:00" -> 540; false for anything else.
bool ParseZone(const std::string& text, int* minutes)
{
    int hours = 0;
    int rest = 0;
    char sign = 0;
    if (std::sscanf(text.c_str(), "%c%d:%d", &sign, &hours, &rest) < 2 ||
        (sign != '+' && sign != '-') || hours > 14 || rest < 0 || rest > 59)
        return false;
    *minutes = (sign == '-' ? -1 : 1) * (hours * 60 + rest);
    return true;
}

struct Peer
{
    const char* label = "";
    bool ran = false;
    bool ok = false;
    double ms = 0.0;
    int differing = 0;
};

void PrintPeer(const Peer& peer, double ours, std::size_t count)
{
    if (!peer.ran)
    {
        std::printf("%-58s not installed, skipped\n", peer.label);
        return;
    }
    std::printf("%-58s %7.2f ms/file  (%.2fx this program)%s\n", peer.label, peer.ms / count,
                peer.ms / ours, peer.ok ? "" : "  (FAILED)");
}

// One round: fresh copies of the originals for every tool, then each tool on its own copy,
// every measurement starting with nothing left to write back. Times in ms, summed over the
// files.
struct Round
{
    double copy = 0.0;
    double program = 0.0;
    double correlate = 0.0;
    double exiftool = 0.0;
};

struct Setup
{
    std::string originals, ours, gpsc, exif, floor, gpx, log;
    std::vector<std::string> names;
    int zoneMinutes = 0;
};

std::string ZoneText(int minutes)
{
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", minutes < 0 ? '-' : '+', std::abs(minutes) / 60,
                  std::abs(minutes) % 60);
    return zone;
}

Round RunRound(const Setup& setup, Peer& correlate, Peer& exiftool, SaveOutcome* saved)
{
    for (const std::string& name : setup.names)
    {
        for (const std::string* folder : {&setup.ours, &setup.gpsc, &setup.exif})
            CopyFile(setup.originals + "/" + name, *folder + "/" + name);
    }
    Round round;
    ::sync();
    Clock::time_point start = Clock::now();
    for (const std::string& name : setup.names)
        CopyFile(setup.originals + "/" + name, setup.floor + "/" + name);
    round.copy = Ms(start, Clock::now());

    ::sync();
    start = Clock::now();
    *saved = SaveWithThisProgram(setup.ours, setup.names, setup.log, setup.zoneMinutes);
    round.program = Ms(start, Clock::now());

    if (correlate.ran)
    {
        std::vector<std::string> command = {"gpscorrelate", "-g", setup.gpx, "-z",
                                            ZoneText(setup.zoneMinutes)};
        for (const std::string& name : setup.names)
            command.push_back(setup.gpsc + "/" + name);
        ::sync();
        start = Clock::now();
        correlate.ok = Run(command) == 0;
        round.correlate = Ms(start, Clock::now());
    }
    if (exiftool.ran)
    {
        const std::string geotime = "-geotime<${DateTimeOriginal}" + ZoneText(setup.zoneMinutes);
        ::sync();
        start = Clock::now();
        exiftool.ok = Run({"exiftool", "-q", "-q", "-overwrite_original", "-geotag", setup.gpx,
                           geotime, setup.exif}) == 0;
        round.exiftool = Ms(start, Clock::now());
    }
    return round;
}

double Best(double best, double value)
{
    return best <= 0.0 ? value : std::min(best, value);
}

} // namespace

int main(int argc, char** argv)
{
    const bool given = argc >= 3;
    const int count = !given && argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const char* roundsText = std::getenv("GEOTAG_BENCH_ROUNDS");
    const int rounds = roundsText != nullptr ? std::max(1, std::atoi(roundsText)) : 3;
    Setup setup;
    setup.zoneMinutes = 9 * 60;
    if (given && argc > 3 && !ParseZone(argv[3], &setup.zoneMinutes))
    {
        std::fprintf(stderr, "zone must read +HH:MM or -HH:MM\n");
        return 2;
    }
    const std::string root = bench::MakeWorkFolder("geotag_end_to_end");
    if (root.empty())
    {
        std::perror("mkdtemp");
        return 1;
    }
    setup.originals = root + "/originals";
    setup.ours = root + "/program";
    setup.gpsc = root + "/gpscorrelate";
    setup.exif = root + "/exiftool";
    setup.floor = root + "/copy";
    setup.gpx = root + "/track.gpx";
    setup.log = root + "/track.log";
    for (const std::string* folder :
         {&setup.originals, &setup.ours, &setup.gpsc, &setup.exif, &setup.floor})
        ::mkdir(folder->c_str(), 0755);

    const Clock::time_point made = Clock::now();
    if (given)
    {
        setup.log = argv[2];
        setup.names = JpegNames(argv[1]);
        for (const std::string& name : setup.names)
            CopyFile(std::string(argv[1]) + "/" + name, setup.originals + "/" + name);
        std::printf("corpus: %zu pictures of %s, log %s, camera zone %s\n", setup.names.size(),
                    argv[1], setup.log.c_str(), ZoneText(setup.zoneMinutes).c_str());
    }
    else
    {
        WriteFile(setup.log, bench::LoggerLog(kLogSeconds));
        const double averageMb = MakeCorpus(setup.originals, count);
        setup.names = JpegNames(setup.originals);
        std::printf("corpus: %d different 4000x3000 camera-like JPEGs (EXIF, thumbnail, XMP, ICC, "
                    "comment), %.2f MB "
                    "on average; a 3-hour log at 1 Hz; made in %.1f s\n",
                    count, averageMb, Ms(made, Clock::now()) / 1000);
    }
    if (setup.names.empty())
    {
        std::fprintf(stderr, "no JPEG to save\n");
        std::filesystem::remove_all(root);
        return 1;
    }
    const std::size_t files = setup.names.size();

    // The peers read the track as GPX, made once from the same log.
    const bool converted = Installed("gpsbabel") && Run({"gpsbabel", "-i", "nmea", "-f", setup.log,
                                                         "-o", "gpx", "-F", setup.gpx}) == 0;
    Peer correlate;
    correlate.label = "gpscorrelate -z (GPX made beforehand by gpsbabel):";
    correlate.ran = Installed("gpscorrelate") && converted;
    Peer exiftool;
    exiftool.label = "exiftool -geotag (the same GPX):";
    exiftool.ran = Installed("exiftool") && converted;

    // The machine's other work comes and goes: the best of a few rounds counts for each.
    Round best;
    SaveOutcome saved;
    for (int i = 0; i < rounds; ++i)
    {
        const Round round = RunRound(setup, correlate, exiftool, &saved);
        best.copy = Best(best.copy, round.copy);
        best.program = Best(best.program, round.program);
        best.correlate = Best(best.correlate, round.correlate);
        best.exiftool = Best(best.exiftool, round.exiftool);
    }
    correlate.ms = best.correlate;
    exiftool.ms = best.exiftool;
    const double programMs = best.program;

    // The places of the last round.
    std::vector<Place> places;
    int placed = 0;
    for (const std::string& name : setup.names)
    {
        places.push_back(ReadPlace(setup.ours + "/" + name));
        placed += places.back().known ? 1 : 0;
    }
    if (correlate.ran)
        correlate.differing = Differing(places, setup.gpsc, setup.names);
    if (exiftool.ran)
        exiftool.differing = Differing(places, setup.exif, setup.names);

    std::printf("best of %d rounds:\n", rounds);
    std::printf("%-58s %7.2f ms/file  (%d of %zu matched and placed, %d failed)\n",
                "this program (parse, read, match, save: flush, check, rename):", programMs / files,
                placed, files, saved.failed);
    std::printf("%-58s %7.2f ms/file\n",
                "  of which the log parse, reading and matching:", saved.preparedMs / files);
    PrintPeer(correlate, programMs, files);
    PrintPeer(exiftool, programMs, files);
    std::printf("%-58s %7.2f ms/file\n", "plain copy of the files (no flush):", best.copy / files);
    std::printf("positions differing from this program's by more than %.1f m: gpscorrelate %s, "
                "exiftool %s\n",
                kTolerance, correlate.ran ? std::to_string(correlate.differing).c_str() : "-",
                exiftool.ran ? std::to_string(exiftool.differing).c_str() : "-");
    const bool sound = saved.failed == 0 && placed == int(files) &&
                       (!correlate.ran || correlate.differing == 0) &&
                       (!exiftool.ran || exiftool.differing == 0);
    if (correlate.ran && correlate.ok)
        std::printf("end-to-end speed-up over gpscorrelate: %.2fx\n", correlate.ms / programMs);
    else
        std::printf("end-to-end speed-up over gpscorrelate: n/a (gpscorrelate %s)\n",
                    correlate.ran ? "failed" : "not installed");
    std::filesystem::remove_all(root);
    return sound ? 0 : 1;
}
