/*
 * Admits threads by counters that are read and changed under the inner guard. A write needs
 * readers_ at zero and no other writer; a read needs no writer, holding or waiting. So readers_
 * and writerRecursion_ are never both above zero.
 */
#include "foundation/XpRwLock.h"

XpError XpRwLock::TimedLock(int seconds)
{
    const XpThreadId self = XpGetCurrentThreadId();
    InnerGuard guard = LockInner();
    // Counted before the wait, so that new readers are held back while readers_ drains to zero.
    ++waitingWriters_;
    while (readers_ != 0 || (writerRecursion_ != 0 && writer_ != self))
    {
        const int result = WaitSignal(guard, seconds);
        if (result != XP_S_OK)
        {
            --waitingWriters_;
            // Readers held back by this writer may go on now.
            Signal();
            return result;
        }
    }
    --waitingWriters_;
    ++writerRecursion_;
    writer_ = self;
    return XP_S_OK;
}

XpError XpRwLock::TimedLockShared(int seconds)
{
    InnerGuard guard = LockInner();
    while (writerRecursion_ != 0 || waitingWriters_ != 0)
    {
        const int result = WaitSignal(guard, seconds);
        if (result != XP_S_OK)
            return result;
    }
    ++readers_;
    return XP_S_OK;
}

XpError XpRwLock::Unlock()
{
    InnerGuard guard = LockInner();
    // While a write is held readers_ is 0, so a call from another thread ends in XP_E_NOT_OWNER.
    if (writerRecursion_ != 0 && writer_ == XpGetCurrentThreadId())
    {
        if (--writerRecursion_ == 0)
            writer_ = 0;
    }
    else if (readers_ > 0)
    {
        --readers_;
    }
    else
    {
        return XP_E_NOT_OWNER;
    }
    if (readers_ == 0 || writerRecursion_ == 0)
        Signal();
    return XP_S_OK;
}
