#pragma once

// Waits until one of two sync objects can be taken, and takes it. Built and run in one
// go: afterwards GetIndex and GetAcquired say which one it was (the first in list order
// when both were free). The caller releases what it took where that is needed (taking
// an event does not consume it, taking a semaphore consumes one count).

#include <array>

#include "foundation/XpComboSyncObject.h"
#include "foundation/XpMultiWaiterBase.h"

class XpMultiLockOne : public XpMultiWaiterBase
{
public:
    // wakeObject must start at 0 (a fresh XpSemaphore); every state change of a listed
    // object adds one to it.
    XpMultiLockOne(XpSyncObject* wakeObject, XpComboSyncObject* first, XpComboSyncObject* second);
    ~XpMultiLockOne() override;

    // Index of the acquired object (0 or 1), -1 when none.
    int GetIndex() const { return index_; }
    XpComboSyncObject* GetAcquired() const { return acquired_; }

private:
    [[nodiscard]] XpError Acquire();
    bool TryEach();

    std::array<XpComboSyncObject*, 2> objects_;
    int index_ = -1;
    XpComboSyncObject* acquired_ = nullptr;
};
