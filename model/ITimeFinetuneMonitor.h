#pragma once

// Shifts every content's capture time; called by the time fine-tune dialog.
class ITimeFinetuneMonitor
{
public:
    virtual ~ITimeFinetuneMonitor() = default;
    // direction 1 adds, -1 subtracts.
    virtual void OnTimeFinetune(int direction, int minutes, int seconds) = 0;
};
