/*
 * Counts the nested locks of one owner thread; both fields change only under the inner guard, and
 * the last unlock signals the waiters.
 */
#include "foundation/XpMutex.h"

XpError XpMutex::TimedLock(int seconds)
{
    if (seconds != -1 && seconds != 0)
        return XP_E_INVALID_HANDLE;
    const XpThreadId self = XpGetCurrentThreadId();
    InnerGuard guard = LockInner();
    // A wake-up does not prove the mutex free: another thread may have taken it first, so the
    // condition is tested again.
    while (recursion_ > 0 && owner_ != self)
    {
        const int result = WaitSignal(guard, seconds);
        if (result != XP_S_OK)
            return result;
    }
    ++recursion_;
    owner_ = self;
    return XP_S_OK;
}

XpError XpMutex::Unlock()
{
    InnerGuard guard = LockInner();
    if (recursion_ <= 0 || owner_ != XpGetCurrentThreadId())
        return XP_E_NOT_OWNER;
    if (--recursion_ == 0)
    {
        owner_ = 0;
        Signal();
    }
    return XP_S_OK;
}
