/*
 * Holds at most one thread: Start refuses a second one until Join has emptied the handle.
 */
#include "foundation/XpOwnedThread.h"

bool XpOwnedThread::Start(XpThread::ThreadFunction function, void* argument)
{
    if (thread_)
        return false;
    thread_.reset(XpThread::Create(function, argument));
    return thread_ != nullptr;
}

XpError XpOwnedThread::Join()
{
    if (!thread_)
        return XP_E_INVALID_HANDLE;
    // Must come before release(), which empties the handle whatever the join then returns.
    if (IsCurrentThread())
        return XP_E_WAIT_FOR_SELF;
    return XpThread::Join(thread_.release());
}

XpError XpOwnedThread::LowerPriority()
{
    return thread_ ? thread_->LowerPriority() : XP_E_INVALID_HANDLE;
}
