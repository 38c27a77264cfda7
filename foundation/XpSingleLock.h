#pragma once

// Scoped lock over any sync object: locks on construction, unlocks on destruction, but
// only when the lock succeeded. A null object makes it do nothing.

#include "foundation/XpSyncObject.h"

class XpSingleLock
{
public:
    explicit XpSingleLock(XpSyncObject* object) : object_(object)
    {
        if (object_ != nullptr)
            result_ = object_->Lock();
    }

    virtual ~XpSingleLock()
    {
        if (object_ != nullptr && result_ == XP_S_OK)
            object_->Unlock();
    }

    XpSingleLock(const XpSingleLock&) = delete;
    XpSingleLock& operator=(const XpSingleLock&) = delete;

    // The result of the Lock call (0 also when there is no object).
    int GetResult() const { return result_; }

private:
    XpSyncObject* object_;
    int result_ = XP_S_OK;
};
