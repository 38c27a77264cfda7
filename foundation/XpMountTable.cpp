/*
 * Turns the text of a mountinfo file into entries and answers which mount a path belongs to. Load
 * reads the file and hands it to Parse, which keeps the lines that ParseLine accepts, in file
 * order. The lookups normalize the path first and compare it as text with the stored mount points.
 * They return pointers into entries_, so a later Load or Parse on the same table makes those
 * pointers invalid.
 */
#include "foundation/XpMountTable.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/XpFileSys.h"

namespace
{

// A real mount table is a few kilobytes; a file far beyond that is no mount table.
constexpr std::streamsize kMaxTableBytes = 16 * 1024 * 1024;

bool IsOctal(char ch)
{
    return ch >= '0' && ch <= '7';
}

// Splits a field such as "98:0" into 98 and 0. The outputs are set only when both halves are
// valid.
bool ParseDeviceNumbers(const std::string& field, unsigned* major, unsigned* minor)
{
    const size_t colon = field.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= field.size())
        return false;
    char* end = nullptr;
    const unsigned long high = std::strtoul(field.c_str(), &end, 10);
    // The first number must stop exactly at the colon, which refuses a field such as "9x:0".
    if (end != field.c_str() + colon)
        return false;
    const unsigned long low = std::strtoul(field.c_str() + colon + 1, &end, 10);
    // Checked before narrowing to unsigned. It also catches a minus sign, which strtoul accepts
    // and turns into a huge value.
    if (*end != '\0' || high > 0xfffff || low > 0xfffff)
        return false;
    *major = static_cast<unsigned>(high);
    *minor = static_cast<unsigned>(low);
    return true;
}

// Compares whole items between commas, so "ro" is not found in "errors=remount-ro".
bool HasOption(const std::string& options, const char* option)
{
    std::stringstream stream(options);
    std::string item;
    while (std::getline(stream, item, ','))
        if (item == option)
            return true;
    return false;
}

// Whether `path` lies in the folder `mountPoint` (or is it).
bool IsBelow(const std::string& path, const std::string& mountPoint)
{
    // The root needs its own case: it already ends in '/', so the test below would look for a
    // second slash and refuse "/usr".
    if (mountPoint == "/")
        return !path.empty() && path[0] == '/';
    // The character after the prefix must be a slash, or "/mnt/ab" would count as lying in
    // "/mnt/a".
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

} // namespace

std::string XpMountTable::InfoPath()
{
    const char* overridden = std::getenv("TRAILMARK_MOUNTINFO");
    if (overridden != nullptr && *overridden != '\0')
        return overridden;
    return "/proc/self/mountinfo";
}

XpError XpMountTable::Load()
{
    // Cleared before the file is opened, so a failed Load leaves an empty table and not the former
    // one.
    entries_.clear();
    const std::string path = InfoPath();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return XP_E_FILE_NOT_FOUND;
    std::string text;
    char chunk[16384];
    // Reads in pieces because files under /proc do not report their length. The last, short read
    // ends the loop after its bytes are appended; a longer file is cut off at the limit.
    while (file && static_cast<std::streamsize>(text.size()) < kMaxTableBytes)
    {
        file.read(chunk, sizeof(chunk));
        text.append(chunk, static_cast<size_t>(file.gcount()));
    }
    Parse(text);
    return XP_S_OK;
}

void XpMountTable::Parse(const std::string& text)
{
    entries_.clear();
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
    {
        XpMountEntry entry;
        if (ParseLine(line, &entry))
            entries_.push_back(std::move(entry));
    }
}

// "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
bool XpMountTable::ParseLine(const std::string& line, XpMountEntry* entry)
{
    std::stringstream stream(line);
    std::vector<std::string> fields;
    std::string field;
    while (stream >> field)
        fields.push_back(field);
    const auto separator = std::find(fields.begin(), fields.end(), "-");
    // The number of optional fields before the "-" varies, so type and source are counted from it.
    // In the example above it has index 7; without "master:1" it would have index 6, the lowest
    // accepted.
    if (separator == fields.end() || separator - fields.begin() < 6 || fields.end() - separator < 3)
        return false;
    char* end = nullptr;
    entry->mountId = static_cast<int>(std::strtol(fields[0].c_str(), &end, 10));
    if (*end != '\0' || !ParseDeviceNumbers(fields[2], &entry->major, &entry->minor))
        return false;
    entry->root = Unescape(fields[3]);
    entry->mountPoint = Unescape(fields[4]);
    // Only the mount's own options decide this; those after the source are not looked at.
    entry->readOnly = HasOption(fields[5], "ro");
    entry->fsType = Unescape(*(separator + 1));
    entry->source = Unescape(*(separator + 2));
    return !entry->mountPoint.empty() && entry->mountPoint[0] == '/';
}

// The kernel writes space, tab, newline and backslash as three octal digits.
std::string XpMountTable::Unescape(const std::string& field)
{
    std::string result;
    result.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i)
    {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
            IsOctal(field[i + 2]) && IsOctal(field[i + 3]))
        {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. Values that fit no byte, such as
            // "\777" (511), and zero stay as text.
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (value > 0 && value < 256)
            {
                result.push_back(static_cast<char>(value));
                // Skips the digits, so a decoded backslash is not read again as the start of
                // another escape.
                i += 3;
                continue;
            }
        }
        result.push_back(field[i]);
    }
    return result;
}

std::string XpMountTable::NormalizePath(const XpString& path)
{
    const std::string native = XpFileSys::Native(path);
    if (native.empty() || native[0] != '/')
        return std::string();
    // "/mnt/../media/usb/" becomes "/media/usb/", and the loop below drops the last slash.
    // Symbolic links are not followed.
    std::string normal = std::filesystem::path(native).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

const XpMountEntry* XpMountTable::FindMountPoint(const XpString& path) const
{
    const std::string normal = NormalizePath(path);
    const XpMountEntry* found = nullptr;
    // Runs to the end without stopping at a match, so the later entry wins. A relative path gives
    // an empty text, which matches no entry, since ParseLine accepts only mount points that start
    // with '/'.
    for (const XpMountEntry& entry : entries_)
        if (entry.mountPoint == normal)
            found = &entry;
    return found;
}

const XpMountEntry* XpMountTable::FindEnclosing(const XpString& path) const
{
    const std::string normal = NormalizePath(path);
    if (normal.empty())
        return nullptr;
    const XpMountEntry* found = nullptr;
    for (const XpMountEntry& entry : entries_)
        if (IsBelow(normal, entry.mountPoint) &&
            (found == nullptr || entry.mountPoint.size() >= found->mountPoint.size()))
            found = &entry;
    return found;
}

std::vector<XpString> XpMountTable::VolumeRoots() const
{
    // The set drops repeated mount points and gives the sorted order.
    std::set<std::string> roots;
    for (const XpMountEntry& entry : entries_)
        if (!IsPseudoFileSystem(entry.fsType))
            roots.insert(entry.mountPoint);
    std::vector<XpString> result;
    for (const std::string& root : roots)
        result.push_back(XpFileSys::FromNative(root.c_str()));
    return result;
}

// Matches exact names only; a type that is not listed counts as real. Since "overlay" is listed, a
// root folder mounted that way is missing from VolumeRoots.
bool XpMountTable::IsPseudoFileSystem(const std::string& fsType)
{
    static const std::set<std::string> pseudo = {
        "autofs",    "binfmt_misc",     "bpf",         "cgroup",     "cgroup2",
        "configfs",  "debugfs",         "devpts",      "devtmpfs",   "efivarfs",
        "fusectl",   "hugetlbfs",       "mqueue",      "nsfs",       "overlay",
        "proc",      "pstore",          "ramfs",       "rpc_pipefs", "securityfs",
        "selinuxfs", "squashfs",        "sysfs",       "tmpfs",      "tracefs",
        "nfsd",      "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs",
    };
    return pseudo.count(fsType) != 0;
}
