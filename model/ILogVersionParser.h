#pragma once
// A reader of one log format. Readers hold no state of their own, so one instance serves
// any number of logs and threads; each call opens its own file.

#include <vector>

#include "foundation/XpString.h"
#include "model/GPSLogPoint.h"
#include "model/HResult.h"
#include "model/LogHeader.h"
#include "model/LogReadReport.h"

// Results of ReadPoints.
enum LogReadResult : int
{
    kLogReadOk = 0,      // every point read
    kLogReadNoFile = 1,  // the file cannot be opened
    kLogReadNotALog = 2, // the file is not a readable log
};

class ILogVersionParser
{
public:
    virtual ~ILogVersionParser() = default;
    // Accepts the file as a log and takes its path and time range into the header.
    virtual HRESULT CheckFile(const XpString& path, LogHeader* header) = 0;
    // Replaces the list's content with the file's points.
    virtual int ReadPoints(const XpString& path, std::vector<GPSLogPoint>* points) = 0;
    virtual int GetVersion() = 0;
    // ReadPoints that also tells where and why reading stopped (report may be null); the
    // result and the points are those of the call above.
    virtual int ReadPoints(const XpString& path, std::vector<GPSLogPoint>* points,
                           LogReadReport* report) = 0;
};
