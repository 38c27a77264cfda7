/*
 * Builds a mount table, a sysfs tree and a udev database from plain files, and points the
 * environment variables at them. Adding a volume makes its mount folder, then its device files,
 * and rewrites the table last, so a listed volume already has its device behind it. The table is
 * regenerated from the lines kept in memory on each change. The destructor body restores the
 * environment before the test folder member is removed.
 */
#include "XpFakeVolumes.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace
{

void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

void Link(const std::string& target, const std::string& link)
{
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    // An earlier link under the same name has to go first, as creating a link over an existing
    // name fails. This lets a test add a second volume with the same device numbers.
    std::error_code ignored;
    std::filesystem::remove(link, ignored);
    std::filesystem::create_directory_symlink(target, link);
}

} // namespace

std::string XpFakeEscapeMountPath(const std::string& path)
{
    // The backslash is escaped too, so a folder really named "A\040B" becomes "A\134040B" and
    // cannot be confused with "A B", which becomes "A\040B".
    std::string escaped;
    for (char ch : path)
    {
        if (ch == ' ')
            escaped += "\\040";
        else if (ch == '\t')
            escaped += "\\011";
        else if (ch == '\n')
            escaped += "\\012";
        else if (ch == '\\')
            escaped += "\\134";
        else
            escaped.push_back(ch);
    }
    return escaped;
}

XpFakeVolumes::XpFakeVolumes()
{
    folder_.MakeFolder("sys");
    folder_.MakeFolder("udev");
    folder_.MakeFolder("media");
    // Writes an empty table, so the file already exists when the variable starts to point at it.
    WriteTable();
    SetVariable("TRAILMARK_MOUNTINFO", MountInfoPath());
    SetVariable("TRAILMARK_SYSFS_ROOT", folder_.NativePath("sys"));
    SetVariable("TRAILMARK_UDEV_DATA", folder_.NativePath("udev"));
}

XpFakeVolumes::~XpFakeVolumes()
{
    // Goes backwards, so that if a variable was set more than once, its oldest value is put back
    // last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
    {
        if (it->present)
            ::setenv(it->name.c_str(), it->value.c_str(), 1);
        else
            ::unsetenv(it->name.c_str());
    }
}

void XpFakeVolumes::SetVariable(const char* name, const std::string& value)
{
    const char* old = std::getenv(name);
    // The old value is copied before setenv, which may invalidate the pointer from getenv. Whether
    // it was present is kept apart from the text, because an unset variable and an empty one are
    // restored differently.
    saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    ::setenv(name, value.c_str(), 1);
}

std::string XpFakeVolumes::Add(const XpFakeVolumeSpec& spec)
{
    const std::string mountPoint = folder_.NativePath("media/" + spec.name);
    std::filesystem::create_directories(mountPoint);
    const std::string device =
        spec.partition > 0 ? spec.kernelName + std::to_string(spec.partition) : spec.kernelName;
    // The default spec as the first volume gives "100 1 8:17 / <mount point> rw,relatime shared:1
    // - vfat /dev/sdb1 rw". The first ro or rw follows the spec; the last one is fixed.
    const std::string line = std::to_string(nextId_++) + " 1 " + std::to_string(spec.major) + ":" +
                             std::to_string(spec.minor) + " / " +
                             XpFakeEscapeMountPath(mountPoint) + (spec.readOnly ? " ro" : " rw") +
                             ",relatime shared:1 - " + spec.fsType + " /dev/" + device + " rw";
    lines_.emplace_back(mountPoint, line);
    // A volume with major number 0 has no block device behind it, so it gets a table line but
    // neither a sysfs entry nor a udev record.
    if (spec.major != 0)
    {
        const std::string deviceFolder = MakeDeviceFolder(spec);
        Link(deviceFolder, folder_.NativePath("sys/dev/block/" + std::to_string(spec.major) + ":" +
                                              std::to_string(spec.minor)));
        WriteUdevRecord(spec);
    }
    WriteTable();
    return mountPoint;
}

XpString XpFakeVolumes::AddWide(const XpFakeVolumeSpec& spec)
{
    return XpStringA(Add(spec).c_str()).ToWide();
}

void XpFakeVolumes::Remove(const std::string& mountPoint)
{
    // Drops each line with this mount point, so a name added twice disappears as a whole. Raw
    // lines are stored with an empty mount point and stay unless an empty string is passed.
    std::erase_if(lines_, [&](const auto& entry) { return entry.first == mountPoint; });
    WriteTable();
}

void XpFakeVolumes::AddRawLine(const std::string& line)
{
    lines_.emplace_back(std::string(), line);
    WriteTable();
}

// devices/.../block/<disk>/<disk><n>, under a USB device, another bus or a plain host.
std::string XpFakeVolumes::MakeDeviceFolder(const XpFakeVolumeSpec& spec)
{
    // A new number for each call keeps the device trees apart, even for two volumes with the same
    // kernel name.
    const std::string host = "host" + std::to_string(nextHost_++);
    std::string parent = folder_.NativePath("sys/devices/pci0000:00");
    if (!spec.usbVendor.empty())
    {
        parent += "/0000:00:14.0/usb1/1-" + host;
        WriteFile(parent + "/idVendor", spec.usbVendor + "\n");
        WriteFile(parent + "/idProduct", spec.usbProduct + "\n");
        WriteFile(parent + "/manufacturer", spec.manufacturer + "\n");
        WriteFile(parent + "/product", spec.product + "\n");
        // The id files sit on the device folder, while the disk hangs below its interface folder,
        // such as "1-host1:1.0". A reader starting at the disk has to climb past the interface to
        // find the ids.
        parent += "/1-" + host + ":1.0";
        std::filesystem::create_directories(parent);
        Link(folder_.NativePath("sys/bus/usb"), parent + "/subsystem");
    }
    else if (!spec.otherBus.empty())
    {
        parent += "/" + spec.otherBus + "-" + host;
        std::filesystem::create_directories(parent);
        std::filesystem::create_directories(folder_.NativePath("sys/bus/" + spec.otherBus));
        Link(folder_.NativePath("sys/bus/" + spec.otherBus), parent + "/subsystem");
    }
    // The removable flag is written for the disk only, so for a partition it is found one folder
    // up.
    std::string disk = parent + "/" + host + "/target0:0:0/0:0:0:0/block/" + spec.kernelName;
    WriteFile(disk + "/removable", spec.removable ? "1\n" : "0\n");
    if (spec.partition == 0)
        return disk;
    const std::string partition = disk + "/" + spec.kernelName + std::to_string(spec.partition);
    WriteFile(partition + "/partition", std::to_string(spec.partition) + "\n");
    return partition;
}

void XpFakeVolumes::WriteUdevRecord(const XpFakeVolumeSpec& spec)
{
    // This first line is always written, so a record exists even when the spec gives no udev
    // values. With uuid "12AB-34CD" the line "E:ID_FS_UUID=12AB-34CD" follows.
    std::string record = "I:1234\n";
    const std::pair<const char*, const std::string*> properties[] = {
        {"ID_FS_TYPE", &spec.udevFsType},
        {"ID_FS_VERSION", &spec.fsVersion},
        {"ID_FS_UUID", &spec.uuid},
        {"ID_FS_LABEL", &spec.label},
    };
    for (const auto& [key, value] : properties)
        if (!value->empty())
            record += std::string("E:") + key + "=" + *value + "\n";
    WriteFile(folder_.NativePath("udev/b" + std::to_string(spec.major) + ":" +
                                 std::to_string(spec.minor)),
              record);
}

void XpFakeVolumes::WriteTable()
{
    std::string text;
    for (const auto& entry : lines_)
        text += entry.second + "\n";
    // The temporary file lies beside the table, so the rename stays within one file system and can
    // replace the table in one step.
    const std::string temporary = MountInfoPath() + ".new";
    WriteFile(temporary, text);
    std::filesystem::rename(temporary, MountInfoPath());
}
