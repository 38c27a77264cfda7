#include "foundation/XpCriticalSection.h"

XpError XpCriticalSection::Lock()
{
    m_mutex.lock();
    m_owner.store(XpGetCurrentThreadId(), std::memory_order_relaxed);
    ++m_depth;
    return XP_S_OK;
}

XpError XpCriticalSection::Unlock()
{
    if (!IsHeldByCurrentThread())
        return XP_E_NOT_OWNER;
    if (--m_depth == 0)
        m_owner.store(0, std::memory_order_relaxed);
    m_mutex.unlock();
    return XP_S_OK;
}

XpError XpCriticalSection::TryLock()
{
    return XP_E_LOCK_NOT_SUPPORTED;
}

bool XpCriticalSection::IsHeldByCurrentThread() const
{
    return m_owner.load(std::memory_order_relaxed) == XpGetCurrentThreadId();
}
