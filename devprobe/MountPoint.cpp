/*
 * Looks up the block device of a mount point by reading the mount table line by line. Each line is
 * split at white space, its mount point is unescaped and compared with the wanted path, and its
 * major:minor field is parsed. When the major number is 0, the numbers are taken from the source
 * device node if there is one. Nothing is cached, so each call reads the table afresh.
 */
#include "devprobe/MountPoint.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace devprobe
{

namespace
{

// Bounds the work when the table is replaced by a file of any length.
constexpr size_t kMaxLines = 100000;

std::string TablePath()
{
    const char* overridden = std::getenv("TRAILMARK_MOUNTINFO");
    return overridden != nullptr && *overridden != '\0' ? overridden : "/proc/self/mountinfo";
}

// The kernel writes space, tab, newline and backslash as a backslash and three octal digits.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i)
    {
        // The first digit stops at 3 so that the value fits a byte: \377 is 255. A backslash
        // without three such digits after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7')
        {
            // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a space.
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out.push_back(static_cast<char>(value));
            i += 3;
        }
        else
        {
            out.push_back(field[i]);
        }
    }
    return out;
}

// The table names mount points without a trailing slash, so "/mnt/card/" must become "/mnt/card".
// The root "/" stays.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool ParseNumbers(const std::string& field, unsigned* major, unsigned* minor)
{
    unsigned high = 0;
    unsigned low = 0;
    char colon = 0;
    std::istringstream stream(field);
    if (!(stream >> high >> colon >> low) || colon != ':')
        return false;
    *major = high;
    *minor = low;
    return true;
}

// btrfs and some others show anonymous numbers; the source then names the device.
void NumbersFromSource(const std::string& source, unsigned* major, unsigned* minor)
{
    // On any failure here the numbers stay as they were, and the caller then sees major 0 as no
    // block device.
    struct stat info
    {
    };
    if (source.compare(0, 5, "/dev/") == 0 && ::stat(source.c_str(), &info) == 0 &&
        S_ISBLK(info.st_mode))
    {
        *major = ::major(info.st_rdev);
        *minor = ::minor(info.st_rdev);
    }
}

} // namespace

bool FindMountedDevice(const std::string& mountPoint, unsigned* major, unsigned* minor)
{
    const std::string wanted = WithoutTrailingSlash(mountPoint);
    std::ifstream table(TablePath());
    std::string line;
    bool found = false;
    for (size_t count = 0; count < kMaxLines && std::getline(table, line); ++count)
    {
        std::istringstream stream(line);
        std::vector<std::string> fields;
        for (std::string field; stream >> field;)
            fields.push_back(field);
        // Six fixed fields come first, then a varying number of optional ones up to a lone "-".
        // The file system type and the source follow it, so the source is at dash + 2.
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (dash + 2 >= fields.size() || Unescape(fields[4]) != wanted)
            continue;
        unsigned high = 0;
        unsigned low = 0;
        if (!ParseNumbers(fields[2], &high, &low))
            continue;
        if (high == 0)
            NumbersFromSource(Unescape(fields[dash + 2]), &high, &low);
        *major = high;
        *minor = low;
        found = high != 0; // a later mount on the same point hides the earlier ones
    }
    return found;
}

} // namespace devprobe
