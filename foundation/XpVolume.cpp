/*
 * Describes a volume from the mount table, the properties of its block device and marker files in
 * its root. The constructor replaces the given path by the mount point that encloses it, and the
 * later lookups and marker tests start from there. Queries that need the mount table load it anew,
 * so two calls can see different states. GetVolumeInformation supplies the readiness, file system
 * and serial number that other queries build on; GetVolumeId falls back from the serial to files
 * on the volume and may write one there.
 */
#include "foundation/XpVolume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "foundation/XpBlockDevice.h"
#include "foundation/XpFile.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpMountTable.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathNoCase.h"
#include "foundation/XpSystemInfo.h"
#include "foundation/XpThread.h"
#include "foundation/Xp_MODELCFG_IND_File.h"
#include "foundation/Xp_VOLUMEID_IND_File.h"

namespace
{

constexpr size_t kIdentityFileSize = 128;
constexpr int kNameAttempts = 10;
constexpr unsigned kNamePauseMs = 100;

// Compared with the whole type name, so of the FUSE types only "fuse.sshfs" counts as remote.
const std::set<std::string>& RemoteFileSystems()
{
    static const std::set<std::string> types = {
        "nfs", "nfs4", "cifs", "smb3",      "smbfs", "ncpfs",
        "afs", "ceph", "9p",   "glusterfs", "davfs", "fuse.sshfs",
    };
    return types;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Some file systems (btrfs) show anonymous device numbers; their source names the device.
XpBlockDevice DeviceOf(const XpMountEntry& entry)
{
    // When the source is no block device either, as with a network share, the table's own numbers
    // are used.
    if (entry.major == 0 && StartsWith(entry.source, "/dev/"))
    {
        struct stat info
        {
        };
        if (::stat(entry.source.c_str(), &info) == 0 && S_ISBLK(info.st_mode))
            return XpBlockDevice(major(info.st_rdev), minor(info.st_rdev));
    }
    return XpBlockDevice(entry.major, entry.minor);
}

// The names that the file-system queries of the system's home platform give.
XpString FileSystemName(const std::string& type, const std::string& version)
{
    // FAT12 and FAT16 share the name "FAT", while FAT32 keeps its own; GetFileSystemType depends
    // on these exact texts. Without a known version the result stays "vfat", which it reports as
    // XP_FS_OTHER.
    if (type == "vfat")
        return version == "FAT32"                           ? L"FAT32"
               : (version == "FAT12" || version == "FAT16") ? L"FAT"
                                                            : L"vfat";
    if (type == "msdos")
        return L"FAT";
    if (type == "ntfs" || type == "ntfs3")
        return L"NTFS";
    if (type == "exfat")
        return L"exFAT";
    return XpFileSys::FromNative(type.c_str());
}

// FAT and exFAT show their 32-bit serial as "1A2B-3C4D"; NTFS has a 64-bit one of which
// the low half is what other systems show. Longer identities are no serial number.
uint32_t SerialFromUuid(const std::string& uuid)
{
    // "1A2B-3C4D" becomes 0x1A2B3C4D. A result of 0 means no serial number, and GetVolumeId then
    // looks elsewhere.
    std::string digits;
    for (char ch : uuid)
    {
        if (ch == '-')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            return 0;
        digits.push_back(ch);
    }
    // Sixteen digits such as 0123456789ABCDEF are cut to 89ABCDEF.
    if (digits.size() == 16)
        digits = digits.substr(8);
    // With one to eight hexadecimal digits left, stoul cannot throw and the value fits 32 bits.
    if (digits.empty() || digits.size() > 8)
        return 0;
    return static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
}

bool LoadTable(XpMountTable* table)
{
    return XpSucceeded(table->Load());
}

// Reads the identity file; true when all 128 bytes arrived.
bool ReadIdentityFile(const XpString& path, char* buffer)
{
    XpFile file(path);
    if (XpFailed(file.Open(XP_FILE_READ)))
        return false;
    uint64_t count = 0;
    const XpError read = file.Read(buffer, kIdentityFileSize, &count);
    file.Close();
    // A shorter file counts as unread, so ReadOrCreateIdentityFile goes on to write a new one.
    return XpSucceeded(read) && count == kIdentityFileSize;
}

// The file lies on a medium we do not own: never write through a link or onto anything
// but a plain file, so a planted link cannot make us overwrite a file elsewhere.
bool MayWriteIdentityFile(const XpString& path)
{
    struct stat info
    {
    };
    // Only a missing file may be created; if the check fails for another reason, nothing is
    // written.
    if (XpFileSys::StatNoFollow(XpFileSys::Native(path), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

// Writes a new identity; the buffer holds its text afterwards, or nothing on failure.
void WriteIdentityFile(const XpString& path, char* buffer)
{
    // Clears what a short read may have left, so that the early returns give an empty identity,
    // and provides the zero padding behind the new text.
    std::memset(buffer, 0, kIdentityFileSize);
    if (!MayWriteIdentityFile(path))
        return;
    XpFile file(path);
    if (XpFailed(file.Open(XP_FILE_WRITE)))
        return;
    // The text is cut to 127 bytes at most, which leaves room for the terminating zero.
    const XpStringA guid = XpCreateGuidString().ToNarrow();
    const size_t length =
        std::min<size_t>(static_cast<size_t>(guid.GetLength()), kIdentityFileSize - 1);
    std::memcpy(buffer, guid.GetString(), length);
    // The whole 128 bytes go out even for a shorter text, because ReadIdentityFile accepts nothing
    // less.
    if (XpFailed(file.Write(buffer, kIdentityFileSize)))
        buffer[0] = '\0';
    // A failed close counts as a failed write, as the system may report a write error only then.
    if (XpFailed(file.Close()))
        buffer[0] = '\0';
    // An identity that was not fully stored must not be returned: the next call could not read it
    // back and would make up another. The partial file is removed.
    if (buffer[0] == '\0')
        XpFileOperation::DeleteFile(path);
    else
        XpFileOperation::SetHidden(path);
}

} // namespace

// If the table cannot be loaded or no mount encloses the path, the path stays as given.
XpVolume::XpVolume(const XpString& path) : XpDir(path)
{
    XpMountTable table;
    const XpMountEntry* entry = LoadTable(&table) ? table.FindEnclosing(path) : nullptr;
    if (entry != nullptr)
        XpAbstractFSObj::SetPath(XpFileSys::FromNative(entry->mountPoint.c_str()));
}

std::vector<XpString> XpVolume::GetVolumeRoots()
{
    XpMountTable table;
    return LoadTable(&table) ? table.VolumeRoots() : std::vector<XpString>();
}

bool XpVolume::IsDriveReady(const XpString& root, bool includeFloppies, int platformId)
{
    if (platformId == 0)
        XpGetOSVersion(&platformId);
    // Comes before the volume query, so that an excluded floppy is not asked for its file system
    // state.
    if (!includeFloppies && IsFloppyDrive(root))
        return false;
    Information information;
    return GetVolumeInformation(root, &information);
}

bool XpVolume::IsFloppyDrive(const XpString& root)
{
    XpMountTable table;
    const XpMountEntry* entry = LoadTable(&table) ? table.FindMountPoint(root) : nullptr;
    // A floppy that is not mounted has no entry and gives false.
    return entry != nullptr && StartsWith(DeviceOf(*entry).KernelName(), "fd");
}

int XpVolume::GetDriveType(const XpString& root)
{
    XpMountTable table;
    const XpMountEntry* entry = LoadTable(&table) ? table.FindMountPoint(root) : nullptr;
    if (entry == nullptr)
        return XP_DRIVE_NO_ROOT_DIR;
    // The file system type is tested before the device, since network and memory file systems have
    // no block device to ask.
    if (RemoteFileSystems().count(entry->fsType) != 0)
        return XP_DRIVE_REMOTE;
    // The format decides here, whatever the device: a USB stick mounted as iso9660 is reported as
    // a CD-ROM.
    if (entry->fsType == "iso9660" || entry->fsType == "udf")
        return XP_DRIVE_CDROM;
    if (entry->fsType == "tmpfs" || entry->fsType == "ramfs")
        return XP_DRIVE_RAMDISK;
    const XpBlockDevice device = DeviceOf(*entry);
    const std::string name = device.KernelName();
    // Catches a disc in an optical drive that carries some other file system.
    if (StartsWith(name, "sr") || StartsWith(name, "scd"))
        return XP_DRIVE_CDROM;
    return device.IsRemovable() ? XP_DRIVE_REMOVABLE : XP_DRIVE_FIXED;
}

// False when `root` is not a mount point or its state cannot be read; `information` is then left
// untouched.
bool XpVolume::GetVolumeInformation(const XpString& root, Information* information)
{
    XpMountTable table;
    const XpMountEntry* entry = LoadTable(&table) ? table.FindMountPoint(root) : nullptr;
    if (entry == nullptr)
        return false;
    struct statvfs space
    {
    };
    if (::statvfs(entry->mountPoint.c_str(), &space) != 0)
        return false;
    const XpBlockDevice device = DeviceOf(*entry);
    // The device property names the format on the medium, while the mount table may name only the
    // driver, as it does for FUSE mounts. The table's type serves when the property is empty.
    std::string type = device.Property("ID_FS_TYPE");
    if (type.empty())
        type = entry->fsType;
    information->fileSystemName = FileSystemName(type, device.Property("ID_FS_VERSION"));
    information->serialNumber = SerialFromUuid(device.Property("ID_FS_UUID"));
    // Either source is enough to make the volume read-only.
    information->readOnly = (space.f_flag & ST_RDONLY) != 0 || entry->readOnly;
    return true;
}

// Tries again while the display name is still the bare path, which gives a label time to appear.
// Ten attempts with nine pauses of 100 ms can block the caller for about 0.9 seconds.
XpString XpVolume::GetName() const
{
    XpString name = GetDisplayName();
    for (int attempt = 1; attempt < kNameAttempts && name == path_; ++attempt)
    {
        XpThread::Sleep(kNamePauseMs);
        name = GetDisplayName();
    }
    return name;
}

// Prefers the label, then the last part of the path, and gives the path itself only when it has no
// last part.
XpString XpVolume::GetDisplayName() const
{
    XpMountTable table;
    const XpMountEntry* entry = LoadTable(&table) ? table.FindMountPoint(path_) : nullptr;
    if (entry != nullptr)
    {
        const std::string label = DeviceOf(*entry).Property("ID_FS_LABEL");
        if (!label.empty())
            return XpFileSys::FromNative(label.c_str());
    }
    const XpString last = XpPathGetFileName(path_);
    return last.IsEmpty() ? path_ : last;
}

// Tries the serial number, then the volume's index file, then the identity file, which is created
// if it cannot be read. The result can be empty when that fails too.
XpString XpVolume::GetVolumeId()
{
    Information information;
    if (GetVolumeInformation(path_, &information) && information.serialNumber != 0)
    {
        XpString id;
        // Leading zeros are kept, so the id has eight digits: 0x1A2B becomes "00001a2b".
        id.Format(L"%08x", information.serialNumber);
        return id;
    }
    Xp_VOLUMEID_IND_File index(XpPathCombineNoCase(path_, Xp_VOLUMEID_IND_File::GetFileName()));
    const XpString indexId = index.GetVolumeId();
    if (!indexId.IsEmpty())
        return indexId;
    return ReadOrCreateIdentityFile();
}

// ".VemoVID": 128 bytes holding a zero-terminated identity text. The file comes from the
// card, so its text is taken up to the zero byte or the end of the 128 bytes, whichever
// comes first.
XpString XpVolume::ReadOrCreateIdentityFile()
{
    const XpString path = XpPathCombineNoCase(path_, L".VemoVID");
    char buffer[kIdentityFileSize] = {};
    // WriteIdentityFile refills the same buffer, so the text returned is the one stored, or empty
    // when nothing could be stored.
    if (!ReadIdentityFile(path, buffer))
        WriteIdentityFile(path, buffer);
    return XpStringA(buffer, static_cast<int>(::strnlen(buffer, kIdentityFileSize))).ToWide();
}

// Everything but a fixed drive counts, including remote volumes and a path that is no mount point.
// A fixed drive counts only with CARDINFO.IND in its root and FAT12 or FAT16 on it; FAT32 has its
// own type and does not qualify.
bool XpVolume::IsRemovableMedia()
{
    if (GetDriveType(path_) != XP_DRIVE_FIXED)
        return true;
    return RootFileExists(L"CARDINFO.IND") && GetFileSystemType() == XP_FS_FAT;
}

bool XpVolume::IsRemote()
{
    return GetDriveType(path_) == XP_DRIVE_REMOTE;
}

bool XpVolume::IsCdRom()
{
    return GetDriveType(path_) == XP_DRIVE_CDROM;
}

// Judged by the mount: a disc mounted read-only is not writable here, even if the drive could
// write it.
bool XpVolume::IsWritableCdRom()
{
    Information information;
    return IsCdRom() && GetVolumeInformation(path_, &information) && !information.readOnly;
}

int XpVolume::GetFileSystemType()
{
    Information information;
    if (!GetVolumeInformation(path_, &information))
        return XP_FS_OTHER;
    const XpString& name = information.fileSystemName;
    if (name == L"NTFS")
        return XP_FS_NTFS;
    if (name == L"FAT")
        return XP_FS_FAT;
    if (name == L"FAT32")
        return XP_FS_FAT32;
    if (name == L"exFAT")
        return XP_FS_EXFAT;
    return XP_FS_OTHER;
}

// The first marker found decides, so the order matters: a volume with both BLTINMEM.IND and
// CARDINFO.IND is device memory. The model file is loaded only when no other marker is there.
int XpVolume::GetMediaType()
{
    if (RootFileExists(L"BLTINMEM.IND") || HasFlashMarker())
        return XP_MEDIA_DEVICE_MEMORY;
    if (RootFileExists(L"CARDINFO.IND"))
        return XP_MEDIA_CARDINFO;
    if (RootFileExists(L"VEMOCF.IND"))
        return XP_MEDIA_VEMOCF;
    Xp_MODELCFG_IND_File modelConfig(
        XpPathCombineNoCase(path_, Xp_MODELCFG_IND_File::GetFileName()));
    return modelConfig.IsLoaded() ? XP_MEDIA_DEVICE_MEMORY : XP_MEDIA_NONE;
}

bool XpVolume::HasDbFilesFolder()
{
    return XpFileOperation::IsDirectory(GetDbFilesPath());
}

// The volume's path is already the root of the mount that holds it.
bool XpVolume::HasAvfInfoFiles()
{
    const XpString folder = XpPathCombineNoCase(path_, L"AVF_INFO");
    for (const wchar_t* name : {L"AVIN0001.INP", L"AVIN0001.INT", L"AVIN0001.BNP"})
        if (!XpFileOperation::FileExists(XpPathCombineNoCase(folder, name)))
            return false;
    return true;
}

bool XpVolume::HasFlashMarker()
{
    XpFile file(GetSysrefPath());
    if (XpFailed(file.Open(XP_FILE_READ)))
        return false;
    char marker[5] = {};
    uint64_t count = 0;
    const XpError read = file.Read(marker, sizeof(marker), &count);
    file.Close();
    // The marker is five bytes without a terminator, compared with case; a shorter file does not
    // match.
    return XpSucceeded(read) && count == sizeof(marker) &&
           std::memcmp(marker, "Flash", sizeof(marker)) == 0;
}

XpString XpVolume::GetDbFilesPath() const
{
    return XpPathCombineNoCase(path_, L"DBFILES");
}

XpString XpVolume::GetSysrefPath() const
{
    return XpPathCombineNoCase(path_, L"DATA/sysref");
}

XpString XpVolume::GetBuiltInMemoryIndexPath() const
{
    return XpPathCombineNoCase(path_, L"BLTINMEM.IND");
}

// path_ is the mount point once the constructor has found one, so a marker is sought in the
// volume's root even if the object was made from a folder deeper down.
bool XpVolume::RootFileExists(const wchar_t* name) const
{
    return XpFileOperation::FileExists(XpPathCombineNoCase(path_, name));
}
