/*
 * Keeps an owner id and a depth beside a recursive mutex, so Unlock can refuse a thread that is
 * not the holder.
 */
#include "foundation/XpCriticalSection.h"

XpError XpCriticalSection::Lock()
{
    mutex_.lock();
    owner_.store(XpGetCurrentThreadId(), std::memory_order_relaxed);
    ++depth_;
    return XP_S_OK;
}

XpError XpCriticalSection::Unlock()
{
    if (!IsHeldByCurrentThread())
        return XP_E_NOT_OWNER;
    // Cleared before the mutex is released, or it could wipe the next holder's id.
    if (--depth_ == 0)
        owner_.store(0, std::memory_order_relaxed);
    mutex_.unlock();
    return XP_S_OK;
}

XpError XpCriticalSection::TryLock()
{
    return XP_E_LOCK_NOT_SUPPORTED;
}

bool XpCriticalSection::IsHeldByCurrentThread() const
{
    return owner_.load(std::memory_order_relaxed) == XpGetCurrentThreadId();
}
