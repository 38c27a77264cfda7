/*
 * Tells callbacks about volumes by comparing two sorted lists of ready mounts: the one kept in
 * readyDrives_ and a fresh one. Prepare opens the table watch and takes the first list; Run then
 * alternates WaitTick and Poll until a stop wake. Each Poll walks both lists side by side, reports
 * the differences, and keeps the fresh list for the next round.
 */
#include "foundation/XpVolumeWatchDog.h"

#include <algorithm>

#include "foundation/XpMountTable.h"
#include "foundation/XpSystemInfo.h"
#include "foundation/XpVolume.h"

namespace
{

constexpr int kVolumeIntervalMs = 5000;

} // namespace

XpVolumeWatchDog::XpVolumeWatchDog()
{
    SetInterval(kVolumeIntervalMs);
    XpGetOSVersion(&platformId_);
}

XpVolumeWatchDog::~XpVolumeWatchDog()
{
    // The worker has to end here, while this class's members still exist: Run and Poll use
    // tableWatch_, callbacks_ and readyDrives_, which are destroyed right after this body.
    if (IsRunning())
        Stop();
}

XpError XpVolumeWatchDog::AddCallback(IXpVolumeWatchDogCallback* callback)
{
    if (callback == nullptr)
        return XP_E_INVALID_ARG;
    callbacks_.push_back(callback);
    return XP_S_OK;
}

XpError XpVolumeWatchDog::RemoveCallback(IXpVolumeWatchDogCallback* callback)
{
    // Drops every entry equal to the pointer, so a callback added twice is gone after one call. An
    // unknown pointer changes nothing and still gives success.
    callbacks_.erase(std::remove(callbacks_.begin(), callbacks_.end(), callback), callbacks_.end());
    return XP_S_OK;
}

std::vector<XpString> XpVolumeWatchDog::GetReadyDrives() const
{
    std::vector<XpString> roots;
    for (const ReadyDrive& drive : ReadReadyDrives())
        roots.push_back(drive.root);
    return roots;
}

std::vector<XpVolumeWatchDog::ReadyDrive> XpVolumeWatchDog::ReadReadyDrives() const
{
    // The mounts are taken from one reading of the table, the roots' readiness after it.
    XpMountTable table;
    if (XpFailed(table.Load()))
        return {};
    std::vector<ReadyDrive> ready;
    for (const XpString& root : table.VolumeRoots())
    {
        const XpMountEntry* mount = table.FindMountPoint(root);
        if (mount != nullptr && XpVolume::IsDriveReady(root, false, platformId_))
            ready.push_back({root, mount->mountId, mount->major, mount->minor});
    }
    // The order Poll's merge relies on.
    std::sort(ready.begin(), ready.end(),
              [](const ReadyDrive& a, const ReadyDrive& b) { return a.root < b.root; });
    return ready;
}

// The watch is set up and the first set taken before the worker runs, so no change that
// follows Start can be missed.
XpError XpVolumeWatchDog::Prepare()
{
    tableWatch_.Open();
    readyDrives_ = ReadReadyDrives();
    return XP_S_OK;
}

int XpVolumeWatchDog::Run()
{
    while (WaitTick())
        Poll();
    tableWatch_.Close();
    return XP_S_OK;
}

bool XpVolumeWatchDog::WaitTick()
{
    const Wake wake = WaitForWake(tableWatch_.Descriptor(), tableWatch_.Events());
    // Only a descriptor wake has a table change to acknowledge. A wake by interval returns true as
    // well, so Poll runs after both.
    if (wake == Wake::Descriptor)
        tableWatch_.Acknowledge();
    return wake != Wake::Stop;
}

void XpVolumeWatchDog::Poll()
{
    const std::vector<ReadyDrive> current = ReadReadyDrives();
    auto before = readyDrives_.begin();
    auto now = current.begin();
    while (before != readyDrives_.end() || now != current.end())
    {
        // The smaller mount point is handled first. With A, C before and B, C now: A is reported
        // gone, B arrived, then the two C entries are compared by mount.
        if (now == current.end() || (before != readyDrives_.end() && before->root < now->root))
        {
            NotifyRemoval((before++)->root);
        }
        else if (before == readyDrives_.end() || now->root < before->root)
        {
            NotifyArrival((now++)->root);
        }
        else
        {
            // The same mount point with another mount: the volume went and came back.
            if (!before->IsSameMount(*now))
            {
                NotifyRemoval(before->root);
                NotifyArrival(now->root);
            }
            ++before;
            ++now;
        }
    }
    // Replaced only after the walk, because `before` points into the old list.
    readyDrives_ = current;
}

void XpVolumeWatchDog::NotifyArrival(const XpString& root)
{
    for (IXpVolumeWatchDogCallback* callback : callbacks_)
        callback->OnVolumeArrival(root);
}

void XpVolumeWatchDog::NotifyRemoval(const XpString& root)
{
    for (IXpVolumeWatchDogCallback* callback : callbacks_)
        callback->OnVolumeRemoval(root);
}
