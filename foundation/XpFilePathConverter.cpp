#include "foundation/XpFilePathConverter.h"

#include <algorithm>

#include "foundation/XpBlockDevice.h"
#include "foundation/XpMountTable.h"
#include "foundation/XpSpecialFolder.h"
#include "foundation/XpVolume.h"

namespace
{

// The partition number of the device mounted at the root; 0 when it cannot be told.
uint32_t PartitionNumberOf(const XpString& root)
{
    XpMountTable table;
    if (XpFailed(table.Load()))
        return 0;
    const XpMountEntry* entry = table.FindMountPoint(root);
    if (entry == nullptr)
        return 0;
    return static_cast<uint32_t>(XpBlockDevice(entry->major, entry->minor).PartitionNumber());
}

} // namespace

XpFilePathConverter::XpFilePathConverter() : tokenFormat_(L"<%08X%08X>")
{
    // Without a documents folder there is nothing to map: an empty prefix would stand
    // for every path.
    const XpString documents = XpGetSpecialFolderPath(false, XP_FOLDER_DOCUMENTS);
    if (!documents.IsEmpty())
        AddMapping(documents, L"<MYDOCUMENTS>");
    AddVolumes(XpVolume::GetVolumeRoots());
    AddCallback(this);
}

// The worker calls back into this object: it must be stopped before any member goes.
XpFilePathConverter::~XpFilePathConverter()
{
    if (IsRunning())
        Stop();
    RemoveCallback(this);
}

void XpFilePathConverter::AddMapping(const XpString& prefix, const XpString& token)
{
    RemoveMapping(prefix);
    mappings_.emplace_back(prefix, token);
}

void XpFilePathConverter::RemoveMapping(const XpString& prefix)
{
    mappings_.erase(std::remove_if(mappings_.begin(), mappings_.end(),
                                   [&prefix](const Mapping& mapping)
                                   { return mapping.first == prefix; }),
                    mappings_.end());
}

void XpFilePathConverter::AddVolume(const XpString& root)
{
    if (XpVolume::GetDriveType(root) != XP_DRIVE_FIXED)
        return;
    XpVolume::Information information;
    if (!XpVolume::GetVolumeInformation(root, &information) || information.serialNumber == 0)
        return;
    AddMapping(root, FormatToken(information.serialNumber, PartitionNumberOf(root)));
}

void XpFilePathConverter::RemoveVolume(const XpString& root)
{
    RemoveMapping(root);
}

void XpFilePathConverter::AddVolumes(const std::vector<XpString>& roots)
{
    for (const XpString& root : roots)
        AddVolume(root);
}

void XpFilePathConverter::RemoveVolumes(const std::vector<XpString>& roots)
{
    for (const XpString& root : roots)
        RemoveVolume(root);
}

// Roots are mount points; anything else is no volume.
void XpFilePathConverter::OnVolumeArrival(const XpString& root)
{
    if (!root.IsEmpty() && root[0] == L'/')
        AddVolumes({root});
}

void XpFilePathConverter::OnVolumeRemoval(const XpString& root)
{
    if (!root.IsEmpty() && root[0] == L'/')
        RemoveVolumes({root});
}

XpString XpFilePathConverter::FormatToken(uint32_t serialNumber, uint32_t partitionNumber) const
{
    XpString token;
    token.Format(tokenFormat_.GetString(), serialNumber, partitionNumber);
    return token;
}
