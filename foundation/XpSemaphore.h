#pragma once

// A counting semaphore: Unlock adds one (up to the maximum, when there is one), a lock
// takes one or waits for one.

#include <cstdint>

#include "foundation/XpComboSyncObject.h"

class XpSemaphore : public XpComboSyncObject
{
public:
    static constexpr uint32_t kNoMaximum = 0xFFFFFFFFu;

    explicit XpSemaphore(uint32_t maximum = kNoMaximum) : maximum_(maximum) {}

    // Adds one unless the maximum is reached; returns 0 either way.
    XpError Unlock() override;
    [[nodiscard]] XpError TimedLock(int seconds) override;

    uint64_t GetCount();

private:
    uint64_t count_ = 0;
    uint32_t maximum_;
};
