/*
 * Looks up a block device by its major and minor numbers in two places: the sysfs tree and udev's
 * record files. The constructor resolves the sysfs link once, and the name, partition and
 * removable queries all work from that folder. Property goes to the udev record by number instead,
 * so it can answer even when the sysfs folder was not found. Attributes and properties are read
 * afresh at each call, and missing data gives an empty or zero result rather than an error.
 */
#include "foundation/XpBlockDevice.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

// sysfs attributes are a page at most; udev records a few kilobytes.
constexpr std::streamsize kMaxAttributeBytes = 4096;
constexpr size_t kMaxUdevLines = 4096;

std::string FromEnvironment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value != nullptr && *value != '\0' ? value : fallback;
}

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // For " sda\n" the first kept index is 1 and the last is 3, so the length is 3 - 1 + 1 = 3.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

XpBlockDevice::XpBlockDevice(unsigned major, unsigned minor) : major_(major), minor_(minor)
{
    // Major 0 is what Linux gives to mounts without a block device, such as tmpfs. The folder
    // stays empty and Exists returns false.
    if (major == 0)
        return;
    const std::string link =
        SysfsRoot() + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    char resolved[PATH_MAX];
    // The resolved path, unlike the link, nests a partition inside its disk, which DiskFolder
    // depends on.
    if (::realpath(link.c_str(), resolved) != nullptr)
        folder_ = resolved;
}

std::string XpBlockDevice::SysfsRoot()
{
    return FromEnvironment("TRAILMARK_SYSFS_ROOT", "/sys");
}

std::string XpBlockDevice::UdevDataFolder()
{
    return FromEnvironment("TRAILMARK_UDEV_DATA", "/run/udev/data");
}

std::string XpBlockDevice::ReadAttribute(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::string();
    std::string text(static_cast<size_t>(kMaxAttributeBytes), '\0');
    file.read(text.data(), kMaxAttributeBytes);
    text.resize(static_cast<size_t>(file.gcount()));
    // Without a line break, find returns npos and substr keeps the whole text.
    return Trim(text.substr(0, text.find('\n')));
}

std::string XpBlockDevice::KernelName() const
{
    const size_t slash = folder_.find_last_of('/');
    return slash == std::string::npos ? std::string() : folder_.substr(slash + 1);
}

bool XpBlockDevice::IsPartition() const
{
    // The kernel provides a "partition" attribute for partitions only, so its presence is the
    // test.
    return Exists() && !ReadAttribute(folder_ + "/partition").empty();
}

int XpBlockDevice::PartitionNumber() const
{
    if (!Exists())
        return 0;
    const std::string text = ReadAttribute(folder_ + "/partition");
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // "3" gives 3, while empty text, "3x", a negative number or one beyond int gives 0.
    return text.empty() || *end != '\0' || number < 0 || number > INT_MAX
               ? 0
               : static_cast<int>(number);
}

// A partition's folder lies inside the folder of its disk.
std::string XpBlockDevice::DiskFolder() const
{
    if (!IsPartition())
        return folder_;
    // Drops the last component: ".../block/sda/sda1" becomes ".../block/sda".
    return folder_.substr(0, folder_.find_last_of('/'));
}

bool XpBlockDevice::IsRemovable() const
{
    // The flag exists on the whole disk only, so a partition has to ask its parent folder.
    return Exists() && ReadAttribute(DiskFolder() + "/removable") == "1";
}

// udev keeps one file per device, "b<major>:<minor>", with "E:KEY=VALUE" lines.
std::string XpBlockDevice::Property(const std::string& key) const
{
    if (major_ == 0)
        return std::string();
    std::ifstream file(UdevDataFolder() + "/b" + std::to_string(major_) + ":" +
                       std::to_string(minor_));
    // The "=" makes the match exact: asking for ID_FS_UUID does not stop at an ID_FS_UUID_ENC
    // line.
    const std::string prefix = "E:" + key + "=";
    std::string line;
    // The first matching line wins, and the line limit bounds the work on an oversized record.
    for (size_t count = 0; count < kMaxUdevLines && std::getline(file, line); ++count)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return Trim(line.substr(prefix.size()));
    return std::string();
}
