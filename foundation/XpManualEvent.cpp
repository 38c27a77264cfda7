#include "foundation/XpManualEvent.h"

void XpManualEvent::SetState(bool signalled)
{
    InnerGuard guard = LockInner();
    m_signalled = signalled;
    if (signalled)
        Signal();
}

bool XpManualEvent::IsSet()
{
    InnerGuard guard = LockInner();
    return m_signalled;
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
    while (!m_signalled && result == XP_S_OK)
        result = WaitSignal(guard, seconds);
    return result;
}
