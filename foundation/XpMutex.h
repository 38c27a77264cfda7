#pragma once

// A re-entrant mutex owned by one thread at a time. Only "no limit" (-1) and "do not
// wait" (0) are accepted as timeouts.

#include <cstdint>

#include "foundation/XpComboSyncObject.h"
#include "foundation/XpThread.h"

class XpMutex : public XpComboSyncObject
{
public:
    XpMutex() = default;

    // XP_E_INVALID_HANDLE for a timeout other than -1 or 0; XP_E_TIMEOUT when another
    // thread holds it and the wait ran out.
    [[nodiscard]] XpError TimedLock(int seconds) override;
    // Only the owning thread may release; any other thread gets XP_E_NOT_OWNER and the
    // mutex stays as it was.
    XpError Unlock() override;

private:
    XpThreadId owner_ = 0;
    int32_t recursion_ = 0;
};
