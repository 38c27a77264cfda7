/*
 * Keeps one entry with a nesting count for each reading thread, so a request can tell the caller's
 * own holds from those of others. A sole reader can add a write on top of its read, and the
 * writer's shared requests become further write levels. Unlock undoes write levels first, then
 * reads.
 */
#include "foundation/XpRwLockEx.h"

#include <algorithm>

std::vector<std::pair<XpThreadId, int32_t>>::iterator XpRwLockEx::FindReader(XpThreadId thread)
{
    return std::find_if(readers_.begin(), readers_.end(),
                        [thread](const std::pair<XpThreadId, int32_t>& entry)
                        { return entry.first == thread; });
}

bool XpRwLockEx::OtherThreadsRead(XpThreadId self) const
{
    return readers_.size() >= 2 || (readers_.size() == 1 && readers_.front().first != self);
}

XpError XpRwLockEx::TimedLock(int seconds)
{
    const XpThreadId self = XpGetCurrentThreadId();
    InnerGuard guard = LockInner();
    ++waitingWriters_;
    while (OtherThreadWrites(self) || OtherThreadsRead(self))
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

XpError XpRwLockEx::TimedLockShared(int seconds)
{
    const XpThreadId self = XpGetCurrentThreadId();
    InnerGuard guard = LockInner();
    // Tested before the wait: otherwise the writer could wait behind a queued writer that is
    // itself waiting for this thread.
    if (writerRecursion_ != 0 && writer_ == self)
    {
        ++writerRecursion_;
        return XP_S_OK;
    }
    while (OtherThreadWrites(self) || waitingWriters_ != 0)
    {
        const int result = WaitSignal(guard, seconds);
        if (result != XP_S_OK)
            return result;
    }
    auto entry = FindReader(self);
    if (entry == readers_.end())
        readers_.emplace_back(self, 1);
    else
        ++entry->second;
    return XP_S_OK;
}

XpError XpRwLockEx::Unlock()
{
    const XpThreadId self = XpGetCurrentThreadId();
    InnerGuard guard = LockInner();
    // A thread that reads, writes, then reads again has an entry of 1 and writerRecursion_ at 2;
    // three calls take the recursion to 1, then 0, then erase the entry.
    if (writerRecursion_ != 0 && writer_ == self)
    {
        if (--writerRecursion_ == 0)
            writer_ = 0;
    }
    else
    {
        auto entry = FindReader(self);
        if (entry == readers_.end())
            return XP_E_NOT_OWNER;
        // An entry left at zero would still count as a reader and hold back other threads' writes.
        if (--entry->second == 0)
            readers_.erase(entry);
    }
    if (readers_.empty() || writerRecursion_ == 0)
        Signal();
    return XP_S_OK;
}
