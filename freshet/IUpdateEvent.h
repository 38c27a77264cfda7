#pragma once
// What an update run tells its listeners. Start, end, phases and the run's own errors
// arrive on the thread that runs IFreshet::StartUpdate; transfer progress, download
// completion and network errors on the network library's thread. Deliveries never
// overlap, and a listener that was removed is not called afterwards.

#include <cstdint>

class IUpdateEvent
{
public:
    virtual ~IUpdateEvent() = default;
    // cancelFlag: the engine's cancel flag; setting it cancels the run.
    virtual void OnUpdateStart(bool* cancelFlag) = 0;
    virtual void OnUpdateEnd(int32_t result) = 0;
    // In phase 19 cancelFlag is the network library's answer for this transfer.
    virtual void OnUpdateProgress(int32_t phase, int32_t value, bool* cancelFlag) = 0;
    virtual void OnDownloadComplete() = 0;
    virtual void OnUpdateError(int32_t category) = 0;
};
