#pragma once
// Told by a volume watch dog, on its worker thread, when a volume becomes ready or goes
// away. The root is the volume's mount point.

#include "foundation/XpString.h"

class IXpVolumeWatchDogCallback
{
public:
    virtual void OnVolumeArrival(const XpString& root) = 0;
    virtual void OnVolumeRemoval(const XpString& root) = 0;

protected:
    ~IXpVolumeWatchDogCallback() = default;
};
