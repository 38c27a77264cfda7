#pragma once

// Reader-writer lock that knows which threads read: the writing thread may also take
// shared locks (they nest as writes), and a thread that is the only reader may take the
// write lock on top of its read.

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/XpComboSyncObject.h"
#include "foundation/XpThread.h"

class XpRwLockEx : public XpComboSyncObject
{
public:
    XpRwLockEx() = default;

    // Exclusive.
    [[nodiscard]] XpError TimedLock(int seconds) override;
    [[nodiscard]] virtual XpError TimedLockShared(int seconds);
    [[nodiscard]] virtual XpError TryLockShared() { return TimedLockShared(0); }
    // Releases the calling thread's write when it writes, else one of its reads.
    // XP_E_NOT_OWNER when the thread holds neither.
    XpError Unlock() override;

private:
    bool OtherThreadWrites(XpThreadId self) const
    {
        return writerRecursion_ != 0 && writer_ != self;
    }
    bool OtherThreadsRead(XpThreadId self) const;
    std::vector<std::pair<XpThreadId, int32_t>>::iterator FindReader(XpThreadId thread);

    int32_t waitingWriters_ = 0;
    int32_t writerRecursion_ = 0;
    XpThreadId writer_ = 0;
    std::vector<std::pair<XpThreadId, int32_t>> readers_;
};
