#pragma once

// Common part of the waiters that wait on several sync objects at once. While a waiter
// waits, each of its objects calls Unlock on the wake object (a semaphore in practice)
// whenever its state changes, so the waiter sleeps on the wake object alone.

#include "foundation/XpSyncObject.h"

class XpMultiWaiterBase
{
public:
    XpMultiWaiterBase(XpSyncObject* wakeObject, bool unlockOnDestruction = false)
        : wakeObject_(wakeObject), unlockOnDestruction_(unlockOnDestruction)
    {
    }
    virtual ~XpMultiWaiterBase() = default;

    XpMultiWaiterBase(const XpMultiWaiterBase&) = delete;
    XpMultiWaiterBase& operator=(const XpMultiWaiterBase&) = delete;

    XpSyncObject* GetWakeObject() const { return wakeObject_; }
    int GetResult() const { return result_; }

protected:
    XpSyncObject* wakeObject_;
    int result_ = XP_S_OK;
    bool unlockOnDestruction_;
};
