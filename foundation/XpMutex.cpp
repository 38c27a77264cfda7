#include "foundation/XpMutex.h"

XpError XpMutex::TimedLock(int seconds)
{
    if (seconds != -1 && seconds != 0)
        return XP_E_INVALID_HANDLE;
    const XpThreadId self = XpGetCurrentThreadId();
    InnerGuard guard = LockInner();
    while (m_recursion > 0 && m_owner != self)
    {
        const int result = WaitSignal(guard, seconds);
        if (result != XP_S_OK)
            return result;
    }
    ++m_recursion;
    m_owner = self;
    return XP_S_OK;
}

XpError XpMutex::Unlock()
{
    InnerGuard guard = LockInner();
    if (m_recursion <= 0 || m_owner != XpGetCurrentThreadId())
        return XP_E_NOT_OWNER;
    if (--m_recursion == 0)
    {
        m_owner = 0;
        Signal();
    }
    return XP_S_OK;
}
