#pragma once
// The rule that turns a picture's capture time into a position: which log covers the
// time, and where the logger was at that time within the log.

#include <vector>

#include "model/GPSLogPoint.h"

class ILogContent;
class IMatchingMonitor;

// What a locate found; the caller stores it as the content's match status.
enum MatchStatus : int
{
    kMatchBeforeLog = 0, // before the first point, within the window: the first point
    kMatchAfterLog = 1,  // after the last point, within the window: the last point
    kMatchExact = 2,     // a logged point's time, to the second
    kMatchBetween = 3,   // between two logged points: interpolated
    kMatchNone = 4,      // no points, or outside both windows: nothing written
};

class ILogMachingStrategy
{
public:
    virtual ~ILogMachingStrategy() = default;
    // The log whose window holds the local capture time; the first log when none does,
    // null for an empty list or a cancelled pass. logs must be ordered by local start.
    virtual ILogContent* ChooseLog(const std::vector<ILogContent*>& logs, double captureTime,
                                   IMatchingMonitor* monitor, bool* cancelled) = 0;
    // points must be ordered by time (UTC); bias in minutes with UTC = local + bias.
    virtual void LocatePosition(const std::vector<GPSLogPoint>& points, int bias,
                                double captureTime, GPSLogPoint* point, int* status,
                                IMatchingMonitor* monitor, bool* cancelled) = 0;
};
