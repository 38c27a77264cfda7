#pragma once

// Waits until every object of a list can be taken at the same time, and takes them all;
// the objects are held until the waiter goes. Built and run in one go, like
// XpMultiLockOne: afterwards IsLocked says whether it holds them.
//
// Taking them one by one while waiting would let two waiters over the same objects each
// hold a part and wait for the other forever, so a round that cannot take the whole list
// gives back what it took and sleeps until one of the objects changes.

#include <vector>

#include "foundation/XpComboSyncObject.h"
#include "foundation/XpMultiWaiterBase.h"

class XpMultiLockAll : public XpMultiWaiterBase
{
public:
    // wakeObject must start at 0 (a fresh XpSemaphore); every state change of a listed
    // object adds one to it. Null entries of the list are left out.
    XpMultiLockAll(XpSyncObject* wakeObject, std::vector<XpComboSyncObject*> objects);
    // Unlocks every object of the list when the waiter holds them.
    ~XpMultiLockAll() override;

    bool IsLocked() const { return locked_; }

private:
    [[nodiscard]] XpError Acquire();
    // Takes the whole list, or gives back what it took and returns false.
    bool TryAll();
    // Gives an object back without waking this waiter with its own change.
    void GiveBack(XpComboSyncObject* object);

    std::vector<XpComboSyncObject*> objects_;
    bool locked_ = false;
};
