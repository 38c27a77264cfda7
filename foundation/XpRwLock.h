#pragma once

// Reader-writer lock: many readers or one writer; the writer may nest. A waiting writer
// holds back new readers, so writers are not starved.

#include <cstdint>

#include "foundation/XpComboSyncObject.h"
#include "foundation/XpThread.h"

class XpRwLock : public XpComboSyncObject
{
public:
    XpRwLock() = default;

    // Exclusive.
    [[nodiscard]] XpError TimedLock(int seconds) override;
    [[nodiscard]] virtual XpError TimedLockShared(int seconds);
    [[nodiscard]] virtual XpError TryLockShared() { return TimedLockShared(0); }
    // Releases the calling thread's write when it writes, else one read. XP_E_NOT_OWNER
    // when there is nothing to release.
    XpError Unlock() override;

private:
    int32_t readers_ = 0;
    int32_t writerRecursion_ = 0;
    int32_t waitingWriters_ = 0;
    XpThreadId writer_ = 0;
};
