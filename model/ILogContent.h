#pragma once
// One GPS log inside the log list, as the rest of the model sees it.

#include <vector>

#include "model/GPSLogPoint.h"
#include "model/LogHeader.h"

class IMatchingMonitor;

class ILogContent
{
public:
    virtual ~ILogContent() = default;
    // The log's own header copy; the log manager writes it.
    virtual LogHeader* GetHeader() = 0;
    // Loads the points on first need, then locates the capture time (local) in them.
    // Returns the load result (0 points available, 1 file cannot be opened, 2 not a
    // readable log); point and status are written only as the strategy decides.
    virtual int LocatePosition(double captureTime, GPSLogPoint* point, int* status,
                               IMatchingMonitor* monitor, bool* cancelled) = 0;
    // The log id (the id of its map track); -1 until a track is attached.
    virtual int GetId() = 0;
    // True when at least one picture is linked to the log's track.
    virtual bool HasMatchedContents() = 0;
    // The reader's format version; 0 when the log has no reader.
    virtual int GetFormatVersion() = 0;
    virtual int LoadPoints(std::vector<GPSLogPoint>* points) = 0;
};
