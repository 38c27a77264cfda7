#pragma once
// The mount table of this process: what stands in for the drive letters. Every mount
// point is a "drive root"; the volumes are the mounts of real file systems (kernel and
// memory file systems are left out: they hold no files a user picks).
//
// The table is read from /proc/self/mountinfo, or from the file named by the
// environment variable TRAILMARK_MOUNTINFO, so tests can describe any set of drives.
// Each call reads the file anew: mounts come and go while the program runs.

#include <string>
#include <vector>

#include "foundation/XpError.h"
#include "foundation/XpString.h"

struct XpMountEntry
{
    int mountId = 0;
    unsigned major = 0; // the device numbers; major 0 for file systems without a block device
    unsigned minor = 0;
    std::string root;       // the folder of the file system that is mounted (bind mounts)
    std::string mountPoint; // escapes undone, as the system takes it
    std::string fsType;
    std::string source;
    bool readOnly = false;
};

class XpMountTable
{
public:
    // The file the table is read from.
    static std::string InfoPath();

    // Reads the table; a line that cannot be parsed is skipped.
    XpError Load();
    // Parses the text of a mountinfo file (used by Load and by tests).
    void Parse(const std::string& text);

    const std::vector<XpMountEntry>& Entries() const { return entries_; }

    // The mount whose mount point is the path itself (the last one mounted there, which
    // hides the ones below it); null when the path is no mount point.
    const XpMountEntry* FindMountPoint(const XpString& path) const;
    // The mount that holds the path: the longest mount point above it. Null for a
    // relative path or when no mount holds it.
    const XpMountEntry* FindEnclosing(const XpString& path) const;
    // The mount points of real file systems, each once, in text order.
    std::vector<XpString> VolumeRoots() const;

    // Kernel, memory and container file systems that are no drive of the user.
    static bool IsPseudoFileSystem(const std::string& fsType);
    // An absolute path with "." and ".." levels resolved and no trailing '/' (except
    // for "/" itself); empty for a relative path. Only the text is looked at.
    static std::string NormalizePath(const XpString& path);

private:
    static bool ParseLine(const std::string& line, XpMountEntry* entry);
    static std::string Unescape(const std::string& field);

    std::vector<XpMountEntry> entries_;
};
