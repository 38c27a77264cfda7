#pragma once

// The plain in-process lock: re-entrant for the thread that holds it. It offers no
// attempt without waiting (TryLock reports "not supported").

#include <atomic>
#include <mutex>

#include "foundation/XpSyncObject.h"
#include "foundation/XpThread.h"

class XpCriticalSection : public XpSyncObject
{
public:
    XpCriticalSection() = default;
    ~XpCriticalSection() override = default;

    XpError Lock() override;
    // A thread that does not hold the lock gets XP_E_NOT_OWNER and changes nothing,
    // instead of undefined behaviour in the underlying mutex.
    XpError Unlock() override;
    [[nodiscard]] XpError TryLock() override;

    // True when the calling thread holds the lock.
    bool IsHeldByCurrentThread() const;

private:
    std::recursive_mutex mutex_;
    // Written only by the holder; read by others only to learn they are not it.
    std::atomic<XpThreadId> owner_{0};
    int depth_ = 0;
};
