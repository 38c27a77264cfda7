#include "foundation/XpSemaphore.h"

XpError XpSemaphore::Unlock()
{
    InnerGuard guard = LockInner();
    if (maximum_ == kNoMaximum || count_ < maximum_)
        ++count_;
    if (count_ != 0)
        Signal();
    return XP_S_OK;
}

XpError XpSemaphore::TimedLock(int seconds)
{
    InnerGuard guard = LockInner();
    while (count_ == 0)
    {
        // A wait that ends in failure takes nothing, even when a count arrived with it.
        const int result = WaitSignal(guard, seconds);
        if (result != XP_S_OK)
            return result;
    }
    --count_;
    return XP_S_OK;
}

uint64_t XpSemaphore::GetCount()
{
    InnerGuard guard = LockInner();
    return count_;
}
