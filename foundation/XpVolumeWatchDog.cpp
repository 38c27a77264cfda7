#include "foundation/XpVolumeWatchDog.h"

#include <algorithm>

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
    callbacks_.erase(std::remove(callbacks_.begin(), callbacks_.end(), callback), callbacks_.end());
    return XP_S_OK;
}

std::vector<XpString> XpVolumeWatchDog::GetReadyDrives() const
{
    std::vector<XpString> ready;
    for (const XpString& root : XpVolume::GetVolumeRoots())
        if (XpVolume::IsDriveReady(root, false, platformId_))
            ready.push_back(root);
    std::sort(ready.begin(), ready.end()); // the order Poll's merge relies on
    return ready;
}

// The watch is set up and the first set taken before the worker runs, so no change that
// follows Start can be missed.
XpError XpVolumeWatchDog::Prepare()
{
    tableWatch_.Open();
    readyDrives_ = GetReadyDrives();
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
    if (wake == Wake::Descriptor)
        tableWatch_.Acknowledge();
    return wake != Wake::Stop;
}

void XpVolumeWatchDog::Poll()
{
    const std::vector<XpString> current = GetReadyDrives();
    auto before = readyDrives_.begin();
    auto now = current.begin();
    while (before != readyDrives_.end() || now != current.end())
    {
        if (now == current.end() || (before != readyDrives_.end() && *before < *now))
        {
            NotifyRemoval(*before++);
        }
        else if (before == readyDrives_.end() || *now < *before)
        {
            NotifyArrival(*now++);
        }
        else
        {
            ++before;
            ++now;
        }
    }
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
