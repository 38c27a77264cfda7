#include "foundation/XpOwnedThread.h"

bool XpOwnedThread::Start(XpThread::ThreadFunction function, void* argument)
{
    if (m_thread)
        return false;
    m_thread.reset(XpThread::Create(function, argument));
    return m_thread != nullptr;
}

XpError XpOwnedThread::Join()
{
    if (!m_thread)
        return XP_E_INVALID_HANDLE;
    if (IsCurrentThread())
        return XP_E_WAIT_FOR_SELF;
    return XpThread::Join(m_thread.release());
}

XpError XpOwnedThread::LowerPriority()
{
    return m_thread ? m_thread->LowerPriority() : XP_E_INVALID_HANDLE;
}
