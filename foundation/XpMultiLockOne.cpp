#include "foundation/XpMultiLockOne.h"

XpMultiLockOne::XpMultiLockOne(XpSyncObject* wakeObject, XpComboSyncObject* first,
                               XpComboSyncObject* second)
    : XpMultiWaiterBase(wakeObject), objects_{first, second}
{
    result_ = Acquire();
}

XpMultiLockOne::~XpMultiLockOne()
{
    if (unlockOnDestruction_ && acquired_ != nullptr)
        acquired_->Unlock();
}

bool XpMultiLockOne::TryEach()
{
    for (int i = 0; i < static_cast<int>(objects_.size()); ++i)
    {
        XpComboSyncObject* object = objects_[i];
        if (object != nullptr && object->TimedLock(0) == XP_S_OK)
        {
            index_ = i;
            acquired_ = object;
            return true;
        }
    }
    return false;
}

XpError XpMultiLockOne::Acquire()
{
    acquired_ = nullptr;
    index_ = -1;
    if (wakeObject_ == nullptr)
        return XP_E_INVALID_HANDLE;
    for (XpComboSyncObject* object : objects_)
    {
        if (object != nullptr)
            object->AddWaiter(this);
    }
    // Registration comes first, so a change between a failed try and the wait still
    // leaves a count on the wake object and the wait cannot sleep through it.
    int result = XP_S_OK;
    while (!TryEach())
    {
        result = wakeObject_->Lock();
        if (result != XP_S_OK)
            break;
    }
    for (XpComboSyncObject* object : objects_)
    {
        if (object != nullptr)
            object->RemoveWaiter(this);
    }
    return result;
}
