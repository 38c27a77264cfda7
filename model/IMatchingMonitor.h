#pragma once

// The matching pass as the matching strategy sees it: polled for cancellation while
// the strategy searches, and told when the pass ends.
class IMatchingMonitor
{
public:
    virtual ~IMatchingMonitor() = default;
    virtual void IsCancelled(bool* cancelled) = 0;
    virtual void OnMatchingEnd(int reason) = 0;
    // The progress value is not used; the out gets the cancel flag.
    virtual void ReportProgress(int progress, bool* cancelled) = 0;
};
