// bench-libs: media foundation
//
// A developer's check, not a benchmark: writes a GPS position into copies of real camera
// pictures through the program's own GPS writer and compares, before and after, what
// exiftool reads of each maker note (unknown tags too), the preview picture read through
// the note's pointer, the decoded pixels (ImageMagick's signature of them) and
// exiftool's warnings. Prints one line per picture and a count per make: written clean,
// refused (with the reason the writer gave on the diagnostic output) and damaged (with
// what changed). With MAKERNOTE_CHECK_KEEP naming a folder, each written copy is kept
// there under the picture's name, for a closer look.
//
//   makernote_check FILE-OR-FOLDER...
//
// Without arguments it only says how it is used, so the benchmark run passes it by.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/BenchTools.h"
#include "foundation/XpFileSys.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"

namespace
{

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[65536];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        ::pclose(pipe);
    }
    return output;
}

std::string Exiftool(const std::string& arguments, const std::string& path)
{
    return Run("exiftool " + arguments + " " + Quote(path));
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsJpegName(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    const auto endsWith = [&lower](const char* suffix)
    {
        const size_t n = std::strlen(suffix);
        return lower.size() >= n && lower.compare(lower.size() - n, n, suffix) == 0;
    };
    return endsWith(".jpg") || endsWith(".jpeg");
}

void Collect(const std::string& path, std::vector<std::string>* out)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return;
    if (!S_ISDIR(info.st_mode))
    {
        if (IsJpegName(path))
            out->push_back(path);
        return;
    }
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        Collect(path + "/" + name, out);
}

// Maker-note values that are pointers: a preview that had to move changes them by
// design; the preview bytes read through them are compared instead.
bool IsPointerTag(const std::string& line)
{
    const size_t colon = line.find(" : ");
    const std::string key = line.substr(0, colon == std::string::npos ? line.size() : colon);
    for (const char* word : {"Start ", "Offset ", "Offsets "})
        if (key.find(word) != std::string::npos)
            return true;
    return false;
}

// As exiftool prints them, and as plain numbers: the printed form cuts long lists short.
std::vector<std::string> MakerNoteLines(const std::string& path)
{
    std::vector<std::string> lines = Lines(Exiftool("-a -G1 -s -u -MakerNotes:all", path));
    for (const std::string& line : Lines(Exiftool("-n -a -G1 -s -u -MakerNotes:all", path)))
        lines.push_back("(as numbers) " + line);
    std::erase_if(lines, IsPointerTag);
    return lines;
}

// Warnings as exiftool gives them, without the ones every rewrite of a camera's file
// brings (a new modification date, a GPS block that did not exist).
std::set<std::string> Warnings(const std::string& path)
{
    std::set<std::string> warnings;
    for (const std::string& line : Lines(Exiftool("-validate -warning -a -s -G1", path)))
        if (line.find("Validate") == std::string::npos)
            warnings.insert(line.substr(line.find(':') == std::string::npos ? 0 : line.find(':')));
    return warnings;
}

struct Verdict
{
    std::string kind; // "clean", "refused", "damaged"
    std::string why;
};

// The writer's own lines on the diagnostic output while it ran.
class CapturedDiagnostics
{
public:
    explicit CapturedDiagnostics(const std::string& file) : file_(file)
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int into = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(into, 2);
        ::close(into);
    }
    ~CapturedDiagnostics() { Restore(); }
    std::string Text()
    {
        Restore();
        std::string text = ReadAll(file_);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

private:
    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::string file_;
    int saved_ = -1;
};

std::string FirstDifference(const std::vector<std::string>& before,
                            const std::vector<std::string>& after)
{
    for (const std::string& line : before)
        if (std::find(after.begin(), after.end(), line) == after.end())
            return "lost: " + line;
    for (const std::string& line : after)
        if (std::find(before.begin(), before.end(), line) == before.end())
            return "new: " + line;
    return {};
}

Verdict Check(const std::string& original, const std::string& work)
{
    const std::string copy = work + "/picture.jpg";
    bench::WriteFile(copy, ReadAll(original));
    const std::vector<std::string> notesBefore = MakerNoteLines(copy);
    const std::string previewBefore = Exiftool("-b -PreviewImage", copy);
    const std::set<std::string> warningsBefore = Warnings(copy);
    const std::string pixelsBefore = Run("identify -format '%#' " + Quote(copy));

    XpGPSInfo gps;
    gps.GPSVersionID.Set(2, 3, 0, 0);
    gps.GPSLatitudeRef.Set('N');
    gps.GPSLatitude.Set(47, 1, 22, 1, 1234, 100);
    gps.GPSLongitudeRef.Set('E');
    gps.GPSLongitude.Set(8, 1, 32, 1, 4321, 100);
    gps.GPSMapDatum.Set("WGS-84");
    XpImageIoJpeg jpeg;
    CapturedDiagnostics diagnostics(work + "/stderr.txt");
    const XpError error = jpeg.WriteGPSInfo(XpFileSys::FromNative(copy.c_str()), gps, true);
    const std::string said = diagnostics.Text();
    if (const char* keep = std::getenv("MAKERNOTE_CHECK_KEEP"); keep != nullptr && error == XP_S_OK)
        bench::WriteFile(std::string(keep) + "/" + original.substr(original.rfind('/') + 1),
                         ReadAll(copy));
    if (error != XP_S_OK)
    {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", unsigned(error));
        return {"refused", std::string(code) + (said.empty() ? " (nothing said)" : " " + said)};
    }
    if (const std::string lost = FirstDifference(notesBefore, MakerNoteLines(copy)); !lost.empty())
        return {"damaged", "maker note " + lost};
    if (Exiftool("-b -PreviewImage", copy) != previewBefore)
        return {"damaged", "the preview read through the note differs"};
    if (pixelsBefore.empty() || Run("identify -format '%#' " + Quote(copy)) != pixelsBefore)
        return {"damaged", "the decoded pixels differ"};
    for (const std::string& warning : Warnings(copy))
        if (warningsBefore.count(warning) == 0)
            return {"damaged", "new warning" + warning};
    return {"clean", {}};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::puts("makernote_check FILE-OR-FOLDER...: a developer's check of the GPS write on "
                  "real camera pictures (needs exiftool); nothing to do without pictures");
        return 0;
    }
    std::vector<std::string> pictures;
    for (int i = 1; i < argc; ++i)
        Collect(argv[i], &pictures);
    const std::string work = bench::MakeWorkFolder("makernote_check");
    if (work.empty())
        return 1;
    std::map<std::string, std::map<std::string, int>> byMake;
    std::map<std::string, int> totals;
    for (const std::string& picture : pictures)
    {
        std::string make = Run("exiftool -s -s -s -Make " + Quote(picture));
        make.erase(make.find_last_not_of(" \n") + 1);
        if (make.empty())
            make = "(no make)";
        std::string model = Run("exiftool -s -s -s -Model " + Quote(picture));
        model.erase(model.find_last_not_of(" \n") + 1);
        const Verdict verdict = Check(picture, work);
        ++byMake[make][verdict.kind];
        ++totals[verdict.kind];
        std::printf("%-8s %s [%s %s]%s%s\n", verdict.kind.c_str(), picture.c_str(), make.c_str(),
                    model.c_str(), verdict.why.empty() ? "" : ": ", verdict.why.c_str());
        std::fflush(stdout);
    }
    std::puts("\nmake: clean / refused / damaged");
    for (auto& [make, counts] : byMake)
        std::printf("%s: %d / %d / %d\n", make.c_str(), counts["clean"], counts["refused"],
                    counts["damaged"]);
    std::printf("all %zu: %d / %d / %d\n", pictures.size(), totals["clean"], totals["refused"],
                totals["damaged"]);
    Run("rm -rf " + Quote(work));
    return 0;
}
