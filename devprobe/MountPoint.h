#pragma once
// Finds the block device mounted at a mount point, from the mount table
// (/proc/self/mountinfo, or the file named by TRAILMARK_MOUNTINFO).

#include <string>

namespace devprobe
{

// False when nothing is mounted at the path or the mount has no block device.
bool FindMountedDevice(const std::string& mountPoint, unsigned* major, unsigned* minor);

} // namespace devprobe
