#pragma once
// A volume: the folder at a mount point (the "drive root" of this platform), with what
// the program needs to know about it - whether it is ready, what kind of drive carries
// it, which file system it has, which camera or recorder card layout it holds, and a
// stable identity.
//
// The drive kind comes from the mount table and the block device (see XpMountTable,
// XpBlockDevice): network and optical file systems by type, memory file systems as RAM
// drives, disks whose "removable" flag is set as removable; everything else is fixed.
// The file-system name and serial number come from udev, which reads them from the
// medium: a FAT or exFAT serial "1A2B-3C4D" is the number other systems show for the
// card. Marker files are matched without regard to case.

#include <cstdint>
#include <vector>

#include "foundation/XpDir.h"

// Drive kinds, numbered as the drive-type queries of the system's home platform.
constexpr int XP_DRIVE_UNKNOWN = 0;
constexpr int XP_DRIVE_NO_ROOT_DIR = 1;
constexpr int XP_DRIVE_REMOVABLE = 2;
constexpr int XP_DRIVE_FIXED = 3;
constexpr int XP_DRIVE_REMOTE = 4;
constexpr int XP_DRIVE_CDROM = 5;
constexpr int XP_DRIVE_RAMDISK = 6;

// File-system types (4 is not used).
constexpr int XP_FS_OTHER = 0;
constexpr int XP_FS_FAT = 1;
constexpr int XP_FS_FAT32 = 2;
constexpr int XP_FS_NTFS = 3;
constexpr int XP_FS_EXFAT = 5;

// Card layouts.
constexpr int XP_MEDIA_NONE = 0;
constexpr int XP_MEDIA_CARDINFO = 1;
constexpr int XP_MEDIA_VEMOCF = 2;
constexpr int XP_MEDIA_DEVICE_MEMORY = 3;

class XpVolume : public XpDir
{
public:
    // What the file system of a mounted volume tells about itself.
    struct Information
    {
        XpString fileSystemName;   // "FAT", "FAT32", "NTFS", "exFAT", else the system's own name
        uint32_t serialNumber = 0; // 0 when the medium has none
        bool readOnly = false;
    };

    // The volume that holds the path: its path becomes the mount point above it. A path
    // that no mount holds is kept as given.
    explicit XpVolume(const XpString& path);

    // The mount points of real file systems: the drives of this platform.
    static std::vector<XpString> GetVolumeRoots();
    // Whether the mount point can be used now; floppy drives only when included. The
    // platform id is accepted for the callers' sake (0 asks the system).
    static bool IsDriveReady(const XpString& root, bool includeFloppies, int platformId);
    static bool IsFloppyDrive(const XpString& root);
    // One of XP_DRIVE_*; XP_DRIVE_NO_ROOT_DIR when the path is no mount point.
    static int GetDriveType(const XpString& root);
    // False when the path is no mount point or its file system cannot be asked.
    static bool GetVolumeInformation(const XpString& root, Information* information);

    // The display name, asked again (at most 10 times, 100 ms apart) while it is only
    // the plain path.
    XpString GetName() const override;
    // The volume label, else the last level of the mount point, else the plain path.
    virtual XpString GetDisplayName() const;

    virtual XpString GetVolumeId();
    virtual bool IsRemovableMedia();
    virtual bool IsRemote();
    virtual bool IsCdRom();
    virtual bool IsWritableCdRom();
    virtual int GetFileSystemType();
    virtual int GetMediaType();
    virtual bool HasDbFilesFolder();
    virtual bool HasAvfInfoFiles();

    // DATA/sysref begins with the five bytes "Flash".
    bool HasFlashMarker();
    XpString GetDbFilesPath() const;
    XpString GetSysrefPath() const;
    XpString GetBuiltInMemoryIndexPath() const;

private:
    bool RootFileExists(const wchar_t* name) const;
    XpString ReadOrCreateIdentityFile();
};
