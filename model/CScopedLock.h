#pragma once
// Holds a lock for the length of one operation: locks on construction, unlocks on
// Unlock or at the end of the scope, whichever comes first. A null object does nothing.

#include "foundation/XpSyncObject.h"

class CScopedLock
{
public:
    explicit CScopedLock(XpSyncObject* object) : object_(object)
    {
        if (object_ != nullptr && object_->Lock() != XP_S_OK)
        {
            object_ = nullptr;
        }
    }
    ~CScopedLock() { Unlock(); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

    void Unlock()
    {
        if (object_ != nullptr)
        {
            object_->Unlock();
            object_ = nullptr;
        }
    }

private:
    XpSyncObject* object_;
};
