/*
 * Keeps a flag under the inner lock: setting it signals the waiters, and TimedLock tests the flag
 * again after each wait until it is set or waiting fails.
 */
#include "foundation/XpManualEvent.h"

void XpManualEvent::SetState(bool signalled)
{
    InnerGuard guard = LockInner();
    signalled_ = signalled;
    if (signalled)
        Signal();
}

bool XpManualEvent::IsSet()
{
    InnerGuard guard = LockInner();
    return signalled_;
}

XpError XpManualEvent::Unlock()
{
    SetState(true);
    return XP_S_OK;
}

XpError XpManualEvent::TimedLock(int seconds)
{
    InnerGuard guard = LockInner();
    int result = XP_S_OK;
    while (!signalled_ && result == XP_S_OK)
        result = WaitSignal(guard, seconds);
    return result;
}
