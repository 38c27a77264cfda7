#include "foundation/XpRwLock.h"

XpError XpRwLock::TimedLock(int seconds)
{
    const XpThreadId self = XpGetCurrentThreadId();
    InnerGuard guard = LockInner();
    ++m_waitingWriters;
    while (m_readers != 0 || (m_writerRecursion != 0 && m_writer != self))
    {
        const int result = WaitSignal(guard, seconds);
        if (result != XP_S_OK)
        {
            --m_waitingWriters;
            // Readers held back by this writer may go on now.
            Signal();
            return result;
        }
    }
    --m_waitingWriters;
    ++m_writerRecursion;
    m_writer = self;
    return XP_S_OK;
}

XpError XpRwLock::TimedLockShared(int seconds)
{
    InnerGuard guard = LockInner();
    while (m_writerRecursion != 0 || m_waitingWriters != 0)
    {
        const int result = WaitSignal(guard, seconds);
        if (result != XP_S_OK)
            return result;
    }
    ++m_readers;
    return XP_S_OK;
}

XpError XpRwLock::Unlock()
{
    InnerGuard guard = LockInner();
    if (m_writerRecursion != 0 && m_writer == XpGetCurrentThreadId())
    {
        if (--m_writerRecursion == 0)
            m_writer = 0;
    }
    else if (m_readers > 0)
    {
        --m_readers;
    }
    else
    {
        return XP_E_NOT_OWNER;
    }
    if (m_readers == 0 || m_writerRecursion == 0)
        Signal();
    return XP_S_OK;
}
