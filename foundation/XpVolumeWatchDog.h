#pragma once
// Watches for volumes that become ready or go away and tells the registered callbacks,
// on its worker thread. The worker looks at the mount table every interval (5000 ms) and
// also as soon as the table changes.
//
// The callback list is not locked: register callbacks before Start and remove them
// after Stop.

#include <vector>

#include "foundation/IXpVolumeWatchDogCallback.h"
#include "foundation/XpAbstractWatchDog.h"
#include "foundation/XpMountTableWatch.h"
#include "foundation/XpString.h"

class XpVolumeWatchDog : public XpAbstractWatchDog
{
public:
    XpVolumeWatchDog();
    ~XpVolumeWatchDog() override;

    // XP_E_INVALID_ARG for null; the same callback may be added twice.
    XpError AddCallback(IXpVolumeWatchDogCallback* callback);
    XpError RemoveCallback(IXpVolumeWatchDogCallback* callback);

    // The mount points of the volumes that are ready now (floppy drives left out), in
    // text order: the drive set that successive rounds compare.
    std::vector<XpString> GetReadyDrives() const;

protected:
    XpError Prepare() override;
    int Run() override;
    bool WaitTick() override;

    // One round: tells the callbacks of every volume that went away or arrived since the
    // last round, in the order of the mount points.
    void Poll();
    void NotifyArrival(const XpString& root);
    void NotifyRemoval(const XpString& root);

private:
    std::vector<IXpVolumeWatchDogCallback*> callbacks_;
    int platformId_ = 0;
    std::vector<XpString> readyDrives_;
    XpMountTableWatch tableWatch_;
};
