#pragma once

// Sets the time-zone bias of every log with matched contents; called by the time-zone
// fine-tune dialog.
class ITimeZoneFinetuneMonitor
{
public:
    virtual ~ITimeZoneFinetuneMonitor() = default;
    // The first argument is not looked at; the bias is in minutes, UTC = local + bias.
    virtual void OnTimeZoneFinetune(int unused, int biasMinutes) = 0;
};
