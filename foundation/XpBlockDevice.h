#pragma once
// What the kernel and udev know about the block device behind a mount: its kernel name,
// whether its disk takes removable media, its partition number, and the file-system
// properties udev found on it (type, version, serial "UUID", label).
//
// sysfs is read below /sys, or below the folder named by TRAILMARK_SYSFS_ROOT; udev's
// device database below /run/udev/data, or the folder named by TRAILMARK_UDEV_DATA.
// Tests build fake trees there.

#include <string>

class XpBlockDevice
{
public:
    XpBlockDevice(unsigned major, unsigned minor);

    static std::string SysfsRoot();
    static std::string UdevDataFolder();

    // Whether sysfs knows the device.
    bool Exists() const { return !folder_.empty(); }
    // "sdb1", "sr0", "fd0"; empty when unknown.
    std::string KernelName() const;
    bool IsPartition() const;
    // 1 for the first partition; 0 for a whole disk or an unknown device.
    int PartitionNumber() const;
    // The "removable" flag of the whole disk.
    bool IsRemovable() const;
    // A udev property ("ID_FS_UUID"); empty when udev has none.
    std::string Property(const std::string& key) const;

    // The first line of a small sysfs file, without surrounding blanks; empty when missing.
    static std::string ReadAttribute(const std::string& path);

private:
    std::string DiskFolder() const;

    unsigned major_;
    unsigned minor_;
    std::string folder_; // the device's sysfs folder, links resolved
};
