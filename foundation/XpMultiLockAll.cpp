#include "foundation/XpMultiLockAll.h"

#include <algorithm>

XpMultiLockAll::XpMultiLockAll(XpSyncObject* wakeObject, std::vector<XpComboSyncObject*> objects)
    : XpMultiWaiterBase(wakeObject), objects_(std::move(objects))
{
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    result_ = Acquire();
}

XpMultiLockAll::~XpMultiLockAll()
{
    if (!locked_)
        return;
    for (XpComboSyncObject* object : objects_)
        object->Unlock();
}

void XpMultiLockAll::GiveBack(XpComboSyncObject* object)
{
    // The object's signal would otherwise count on the wake object and the next wait
    // would return at once, turning the wait into a spin.
    object->RemoveWaiter(this);
    object->Unlock();
    object->AddWaiter(this);
}

bool XpMultiLockAll::TryAll()
{
    for (std::size_t taken = 0; taken < objects_.size(); ++taken)
    {
        if (objects_[taken]->TimedLock(0) == XP_S_OK)
            continue;
        while (taken > 0)
            GiveBack(objects_[--taken]);
        return false;
    }
    return true;
}

XpError XpMultiLockAll::Acquire()
{
    locked_ = false;
    if (wakeObject_ == nullptr)
        return XP_E_INVALID_HANDLE;
    for (XpComboSyncObject* object : objects_)
        object->AddWaiter(this);
    // Registration comes first, so a change between a failed round and the wait still
    // leaves a count on the wake object and the wait cannot sleep through it.
    int result = XP_S_OK;
    while (!(locked_ = TryAll()))
    {
        result = wakeObject_->Lock();
        if (result != XP_S_OK)
            break;
    }
    for (XpComboSyncObject* object : objects_)
        object->RemoveWaiter(this);
    return result;
}
