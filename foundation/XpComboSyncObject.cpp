#include "foundation/XpComboSyncObject.h"

#include <algorithm>
#include <chrono>

#include "foundation/XpMultiWaiterBase.h"

void XpComboSyncObject::AddWaiter(XpMultiWaiterBase* waiter)
{
    InnerGuard guard = LockInner();
    if (std::find(waiters_.begin(), waiters_.end(), waiter) == waiters_.end())
        waiters_.push_back(waiter);
}

void XpComboSyncObject::RemoveWaiter(XpMultiWaiterBase* waiter)
{
    InnerGuard guard = LockInner();
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

XpError XpComboSyncObject::WaitSignal(InnerGuard& guard, int seconds)
{
    if (seconds < 0)
    {
        changed_.wait(guard);
        return XP_S_OK;
    }
    // A spurious wake-up counts as a wake-up: the caller re-checks and waits again.
    if (changed_.wait_for(guard, std::chrono::seconds(seconds)) == std::cv_status::timeout)
        return XP_E_TIMEOUT;
    return XP_S_OK;
}

void XpComboSyncObject::Signal()
{
    changed_.notify_all();
    // Only the wake objects' own inner locks are taken here, never another combo
    // object's, so a waiter inside XpMultiLockOne::Acquire cannot deadlock with us.
    for (XpMultiWaiterBase* waiter : waiters_)
    {
        if (XpSyncObject* wake = waiter->GetWakeObject())
            wake->Unlock();
    }
}
