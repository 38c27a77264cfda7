#pragma once
// A fake machine for the volume code: a mount table file, a sysfs tree and a udev
// database inside a fresh test folder, made current through TRAILMARK_MOUNTINFO,
// TRAILMARK_SYSFS_ROOT and TRAILMARK_UDEV_DATA for the life of the object (the previous
// values come back afterwards). Each volume gets a real folder as its mount point, so
// files can be put on it.

#include <string>
#include <vector>

#include "XpTestFolder.h"
#include "foundation/XpString.h"

struct XpFakeVolumeSpec
{
    std::string name = "CARD";      // the mount point's folder under <test folder>/media
    std::string fsType = "vfat";    // as the mount table shows it
    std::string kernelName = "sdb"; // the disk; a partition adds its number
    int partition = 1;              // 0: the whole disk is mounted
    unsigned major = 8;
    unsigned minor = 17;
    bool removable = true;
    bool readOnly = false;
    // udev's view of the file system; empty values are left out.
    std::string udevFsType;
    std::string fsVersion;
    std::string uuid;
    std::string label;
    // A USB device above the disk (ids as sysfs writes them, e.g. "0a12"), or another
    // bus ("firewire", "pcmcia"); neither: a disk on the machine's own controller.
    std::string usbVendor;
    std::string usbProduct;
    std::string manufacturer;
    std::string product;
    std::string otherBus;

    // Chained setters for tables of cases.
    XpFakeVolumeSpec& Fs(const std::string& type)
    {
        fsType = type;
        return *this;
    }
    XpFakeVolumeSpec& Version(const std::string& version)
    {
        fsVersion = version;
        return *this;
    }
    XpFakeVolumeSpec& UdevType(const std::string& type)
    {
        udevFsType = type;
        return *this;
    }
    XpFakeVolumeSpec& Fixed()
    {
        removable = false;
        return *this;
    }
    XpFakeVolumeSpec& ReadOnly()
    {
        readOnly = true;
        return *this;
    }
    XpFakeVolumeSpec& Uuid(const std::string& value)
    {
        uuid = value;
        return *this;
    }
    XpFakeVolumeSpec& Label(const std::string& value)
    {
        label = value;
        return *this;
    }
    XpFakeVolumeSpec& Device(const std::string& kernel, int partitionNumber, unsigned majorNumber)
    {
        kernelName = kernel;
        partition = partitionNumber;
        major = majorNumber;
        return *this;
    }
    XpFakeVolumeSpec& Usb(const std::string& vendor, const std::string& productId,
                          const std::string& maker, const std::string& text)
    {
        usbVendor = vendor;
        usbProduct = productId;
        manufacturer = maker;
        product = text;
        return *this;
    }
    XpFakeVolumeSpec& Bus(const std::string& name)
    {
        otherBus = name;
        return *this;
    }
};

class XpFakeVolumes
{
public:
    XpFakeVolumes();
    ~XpFakeVolumes();
    XpFakeVolumes(const XpFakeVolumes&) = delete;
    XpFakeVolumes& operator=(const XpFakeVolumes&) = delete;

    // Creates the volume's mount point, device and udev record and lists it in the mount
    // table; returns the mount point.
    std::string Add(const XpFakeVolumeSpec& spec);
    XpString AddWide(const XpFakeVolumeSpec& spec);
    // Takes the volume out of the mount table (its folder stays).
    void Remove(const std::string& mountPoint);
    // A raw line for the mount table, for hostile tables.
    void AddRawLine(const std::string& line);

    const XpTestFolder& Folder() const { return folder_; }
    std::string MountInfoPath() const { return folder_.NativePath("mountinfo"); }

private:
    struct Saved
    {
        std::string name;
        bool present;
        std::string value;
    };
    void SetVariable(const char* name, const std::string& value);
    std::string MakeDeviceFolder(const XpFakeVolumeSpec& spec);
    void WriteUdevRecord(const XpFakeVolumeSpec& spec);
    // Replaces the table file in one step, as a watcher must never see half a table.
    void WriteTable();

    XpTestFolder folder_;
    std::vector<Saved> saved_;
    std::vector<std::pair<std::string, std::string>> lines_; // mount point, line
    int nextId_ = 100;
    int nextHost_ = 1;
};

// The mount table text escapes of a path (space, tab, newline, backslash).
std::string XpFakeEscapeMountPath(const std::string& path);
