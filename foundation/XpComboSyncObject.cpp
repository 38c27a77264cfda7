#include "foundation/XpComboSyncObject.h"

#include <algorithm>
#include <chrono>

#include "foundation/XpMultiWaiterBase.h"

void XpComboSyncObject::AddWaiter(XpMultiWaiterBase* waiter)
{
    InnerGuard guard = LockInner();
    if (std::find(m_waiters.begin(), m_waiters.end(), waiter) == m_waiters.end())
        m_waiters.push_back(waiter);
}

void XpComboSyncObject::RemoveWaiter(XpMultiWaiterBase* waiter)
{
    InnerGuard guard = LockInner();
    m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), waiter), m_waiters.end());
}

XpError XpComboSyncObject::WaitSignal(InnerGuard& guard, int seconds)
{
    if (seconds < 0)
    {
        m_changed.wait(guard);
        return XP_S_OK;
    }
    // A spurious wake-up counts as a wake-up: the caller re-checks and waits again.
    if (m_changed.wait_for(guard, std::chrono::seconds(seconds)) == std::cv_status::timeout)
        return XP_E_TIMEOUT;
    return XP_S_OK;
}

void XpComboSyncObject::Signal()
{
    m_changed.notify_all();
    // Only the wake objects' own inner locks are taken here, never another combo
    // object's, so a waiter inside XpMultiLockOne::Acquire cannot deadlock with us.
    for (XpMultiWaiterBase* waiter : m_waiters)
    {
        if (XpSyncObject* wake = waiter->GetWakeObject())
            wake->Unlock();
    }
}
