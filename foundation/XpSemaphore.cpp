#include "foundation/XpSemaphore.h"

XpError XpSemaphore::Unlock()
{
    InnerGuard guard = LockInner();
    if (m_maximum == kNoMaximum || m_count < m_maximum)
        ++m_count;
    if (m_count != 0)
        Signal();
    return XP_S_OK;
}

XpError XpSemaphore::TimedLock(int seconds)
{
    InnerGuard guard = LockInner();
    while (m_count == 0)
    {
        // A wait that ends in failure takes nothing, even when a count arrived with it.
        const int result = WaitSignal(guard, seconds);
        if (result != XP_S_OK)
            return result;
    }
    --m_count;
    return XP_S_OK;
}

uint64_t XpSemaphore::GetCount()
{
    InnerGuard guard = LockInner();
    return m_count;
}
