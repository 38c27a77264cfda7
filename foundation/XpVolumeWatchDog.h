#pragma once
// Watches for volumes that become ready or go away and tells the registered callbacks,
// on its worker thread. The worker looks at the mount table every interval (5000 ms) and
// also as soon as the table changes.
//
// A volume is known by its mount point and by the mount that is there: a card pulled and
// put back between two looks has the same mount point but a new mount, and is reported
// as gone and arrived, so that whoever offered something for it offers it again. (The
// kernel may hand a freed mount id out again; a volume that comes back under the same id
// and device numbers before the worker looks cannot be told from one that stayed.)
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
    // A ready volume: its mount point and the mount seen there.
    struct ReadyDrive
    {
        XpString root;
        int mountId = 0;
        unsigned major = 0;
        unsigned minor = 0;

        bool IsSameMount(const ReadyDrive& other) const
        {
            return mountId == other.mountId && major == other.major && minor == other.minor;
        }
    };
    // The ready volumes in text order of their mount points.
    std::vector<ReadyDrive> ReadReadyDrives() const;

    std::vector<IXpVolumeWatchDogCallback*> callbacks_;
    int platformId_ = 0;
    std::vector<ReadyDrive> readyDrives_;
    XpMountTableWatch tableWatch_;
};
