#pragma once
// Walks the kernel's device tree (sysfs) from a block device up to the device that
// connects it to the machine: a USB device (with its ids and texts), an IEEE 1394 unit or
// a PCMCIA card. sysfs is read below /sys, or below the folder named by
// TRAILMARK_SYSFS_ROOT.

#include <string>

namespace devprobe
{

struct DeviceIdentity
{
    int busType = 0;
    int vendorId = 0;
    int productId = 0;
    std::string manufacturer;
    std::string description;
};

// False when the device is unknown or hangs on none of those buses.
bool IdentifyBlockDevice(unsigned major, unsigned minor, DeviceIdentity* identity);

} // namespace devprobe
