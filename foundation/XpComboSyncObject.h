#pragma once

// Base of the locks and signals whose state lives in plain fields under one inner lock,
// with a condition to wait on and a list of multi-object waiters to wake on every state
// change. Subclasses read and write their state only while holding the inner lock.

#include <condition_variable>
#include <mutex>
#include <vector>

#include "foundation/XpSyncObject.h"

class XpMultiWaiterBase;

class XpComboSyncObject : public XpSyncObject
{
public:
    XpComboSyncObject() = default;
    ~XpComboSyncObject() override = default;

    XpError Lock() override { return TimedLock(-1); }
    [[nodiscard]] XpError TryLock() override { return TimedLock(0); }

    // Acquires, waiting at most the given whole seconds for each wake-up (-1: no limit,
    // 0: do not wait). XP_E_TIMEOUT when a wait ran out.
    [[nodiscard]] virtual XpError TimedLock(int seconds) = 0;

    // Registers a waiter whose wake object gets one Unlock on every state change; a
    // waiter is listed at most once.
    void AddWaiter(XpMultiWaiterBase* waiter);
    void RemoveWaiter(XpMultiWaiterBase* waiter);

protected:
    using InnerGuard = std::unique_lock<std::mutex>;

    InnerGuard LockInner() { return InnerGuard(inner_); }

    // Releases the inner lock while it waits for a signal, at most `seconds` (-1 or any
    // negative: no limit). 0 when woken (the caller re-checks its state), XP_E_TIMEOUT
    // when the time ran out. The inner lock is held again on return.
    [[nodiscard]] XpError WaitSignal(InnerGuard& guard, int seconds);

    // Wakes every thread in WaitSignal and every registered multi-object waiter. Called
    // with the inner lock held, after a change that may let a waiter go on.
    void Signal();

private:
    std::mutex inner_;
    std::condition_variable changed_;
    std::vector<XpMultiWaiterBase*> waiters_;
};
