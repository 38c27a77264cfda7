/*
 * Finds out which bus a block device hangs on by walking sysfs. The major and minor numbers lead
 * to a link under dev/block; its resolved folder is the starting point, and each parent is tried
 * until one has USB ids or belongs to a known subsystem. Missing files and links come back as
 * empty strings, so they simply count as no match at that level.
 */
#include "devprobe/DeviceTree.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "devprobe/Devprobe.h"

namespace devprobe
{

namespace
{

constexpr std::streamsize kMaxAttributeBytes = 4096;

std::string SysfsRoot()
{
    const char* overridden = std::getenv("TRAILMARK_SYSFS_ROOT");
    // A variable that is set but empty counts as unset.
    return overridden != nullptr && *overridden != '\0' ? overridden : "/sys";
}

std::string Resolve(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath follows every link and fails when the path does not exist, which becomes an empty
    // string here.
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The first line of a sysfs attribute without surrounding blanks; empty when missing.
std::string ReadAttribute(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::string();
    std::string text(static_cast<size_t>(kMaxAttributeBytes), '\0');
    file.read(text.data(), kMaxAttributeBytes);
    // A file shorter than the limit ends the read early; gcount still tells how many bytes came,
    // and the zero padding is cut off.
    text.resize(static_cast<size_t>(file.gcount()));
    text = text.substr(0, text.find('\n'));
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A USB id: four hexadecimal digits at most; -1 when the text is none.
int ParseId(const std::string& text)
{
    // The length limit keeps the value within 0xFFFF: "046d" gives 1133.
    if (text.empty() || text.size() > 4)
        return -1;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 16);
    // Trailing characters, as in "12g4", leave end before the terminator; the sign check turns
    // away "-1", which strtol accepts.
    return *end == '\0' && value >= 0 ? static_cast<int>(value) : -1;
}

std::string SubsystemOf(const std::string& folder)
{
    const std::string target = Resolve(folder + "/subsystem");
    const size_t slash = target.find_last_of('/');
    return slash == std::string::npos ? std::string() : target.substr(slash + 1);
}

bool ReadUsbDevice(const std::string& folder, DeviceIdentity* identity)
{
    const int vendor = ParseId(ReadAttribute(folder + "/idVendor"));
    const int product = ParseId(ReadAttribute(folder + "/idProduct"));
    // Checked before anything is written, so identity is untouched when this returns false.
    if (vendor < 0 || product < 0)
        return false;
    identity->busType = DEVPROBE_BUS_USB;
    identity->vendorId = vendor;
    identity->productId = product;
    identity->manufacturer = ReadAttribute(folder + "/manufacturer");
    identity->description = ReadAttribute(folder + "/product");
    return true;
}

} // namespace

bool IdentifyBlockDevice(unsigned major, unsigned minor, DeviceIdentity* identity)
{
    // The root is resolved too, because folder is a resolved path and the loop compares the two as
    // text. The loop's check for a slash after the prefix keeps "/system" from passing as part of
    // "/sys".
    const std::string top = Resolve(SysfsRoot());
    const std::string numbers = std::to_string(major) + ":" + std::to_string(minor);
    std::string folder = Resolve(SysfsRoot() + "/dev/block/" + numbers);
    if (top.empty() || folder.empty())
        return false;
    // Up the tree, but never out of sysfs: links in a broken tree may point anywhere.
    while (folder.size() > top.size() && folder.compare(0, top.size(), top) == 0 &&
           folder[top.size()] == '/')
    {
        // The nearest ancestor with both ids wins, so a disk behind a hub reports itself and not
        // the hub.
        if (ReadUsbDevice(folder, identity))
            return true;
        const std::string subsystem = SubsystemOf(folder);
        if (subsystem == "firewire" || subsystem == "ieee1394")
        {
            // Only busType is set here; the ids and texts keep what the caller put there.
            identity->busType = DEVPROBE_BUS_SBP2;
            return true;
        }
        if (subsystem == "pcmcia")
        {
            identity->busType = DEVPROBE_BUS_PCMCIA;
            return true;
        }
        // Drops the last path component, so the folder gets shorter each round and the loop ends
        // at the root at the latest.
        folder = folder.substr(0, folder.find_last_of('/'));
    }
    return false;
}

} // namespace devprobe
