#pragma once

// The common face of every lock and signal, so that a scoped lock and the multi-object
// waiter work on any of them. Every operation returns a result code (0 on success).
//
// Waits take whole seconds: -1 means no limit, 0 means do not wait.

#include "foundation/XpError.h"

class XpSyncObject
{
public:
    XpSyncObject() = default;
    XpSyncObject(const XpSyncObject&) = delete;
    XpSyncObject& operator=(const XpSyncObject&) = delete;

    // Acquires without time limit.
    virtual XpError Lock() = 0;
    // Releases; for an event this sets it, for a semaphore it adds one.
    virtual XpError Unlock() = 0;
    // Acquires without waiting.
    [[nodiscard]] virtual XpError TryLock() = 0;
    virtual ~XpSyncObject() = default;
};

// The result code for the calling thread's errno after a failed threading call:
// 0 for none, EINVAL/EBADF as an invalid handle, EPERM as "not the owner", anything
// else the catch-all of the family.
XpError XpSyncErrorFromLastError();
