#pragma once

// An event that stays set until it is reset: every wait returns at once while it is
// set, and waiting does not reset it.

#include "foundation/XpComboSyncObject.h"

class XpManualEvent : public XpComboSyncObject
{
public:
    XpManualEvent() = default;

    // true sets the event (and wakes every waiter), false resets it.
    void SetState(bool signalled);
    bool IsSet();

    // Sets the event; returns 0.
    XpError Unlock() override;
    [[nodiscard]] XpError TimedLock(int seconds) override;

private:
    bool signalled_ = false;
};
