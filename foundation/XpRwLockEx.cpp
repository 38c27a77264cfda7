#include "foundation/XpRwLockEx.h"

#include <algorithm>

std::vector<std::pair<XpThreadId, int32_t>>::iterator XpRwLockEx::FindReader(XpThreadId thread)
{
    return std::find_if(m_readers.begin(), m_readers.end(),
                        [thread](const std::pair<XpThreadId, int32_t>& entry)
                        { return entry.first == thread; });
}

bool XpRwLockEx::OtherThreadsRead(XpThreadId self) const
{
    return m_readers.size() >= 2 || (m_readers.size() == 1 && m_readers.front().first != self);
}

XpError XpRwLockEx::TimedLock(int seconds)
{
    const XpThreadId self = XpGetCurrentThreadId();
    InnerGuard guard = LockInner();
    ++m_waitingWriters;
    while (OtherThreadWrites(self) || OtherThreadsRead(self))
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

XpError XpRwLockEx::TimedLockShared(int seconds)
{
    const XpThreadId self = XpGetCurrentThreadId();
    InnerGuard guard = LockInner();
    if (m_writerRecursion != 0 && m_writer == self)
    {
        ++m_writerRecursion;
        return XP_S_OK;
    }
    while (OtherThreadWrites(self) || m_waitingWriters != 0)
    {
        const int result = WaitSignal(guard, seconds);
        if (result != XP_S_OK)
            return result;
    }
    auto entry = FindReader(self);
    if (entry == m_readers.end())
        m_readers.emplace_back(self, 1);
    else
        ++entry->second;
    return XP_S_OK;
}

XpError XpRwLockEx::Unlock()
{
    const XpThreadId self = XpGetCurrentThreadId();
    InnerGuard guard = LockInner();
    if (m_writerRecursion != 0 && m_writer == self)
    {
        if (--m_writerRecursion == 0)
            m_writer = 0;
    }
    else
    {
        auto entry = FindReader(self);
        if (entry == m_readers.end())
            return XP_E_NOT_OWNER;
        if (--entry->second == 0)
            m_readers.erase(entry);
    }
    if (m_readers.empty() || m_writerRecursion == 0)
        Signal();
    return XP_S_OK;
}
