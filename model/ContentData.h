#pragma once
// The match record of one content: what the reader learnt of the file, and the position
// the matching pass chose for it (which is also what a save writes into the file).

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/XpString.h"
#include "media/XpGPSInfo.h"
#include "model/GPSLogPoint.h"

struct ContentData
{
    // No stored format fixes the width of a picture's path, so the system's own limit
    // holds (PATH_MAX, its terminator included); a longer path is refused rather than
    // cut, since a cut path names another file.
    static constexpr int kPathCapacity = 4096;

    // Match status values.
    static constexpr int32_t kNotMatched = -1;
    static constexpr int32_t kLogFirstPoint = 0;
    static constexpr int32_t kLogLastPoint = 1;
    static constexpr int32_t kExactPoint = 2;
    static constexpr int32_t kInterpolated = 3;
    static constexpr int32_t kNoPosition = 4;

    ContentData();
    ~ContentData();
    ContentData(const ContentData&) = delete;
    ContentData& operator=(const ContentData&) = delete;

    // False (and nothing changed) for a path of kPathCapacity characters or more.
    bool SetPath(const XpString& text);
    bool SetMatchedLogPath(const XpString& text);
    XpString GetPath() const { return XpString(path.c_str(), static_cast<int>(path.size())); }
    XpString GetMatchedLogPath() const
    {
        return XpString(matchedLogPath.c_str(), static_cast<int>(matchedLogPath.size()));
    }
    // A record that neither the matching nor the user placed holds no position: its
    // point reads 0 N 0 E and must never reach a file.
    bool HasPositionToWrite() const
    {
        return setByHand != 0 || (status != kNoPosition && status != kNotMatched);
    }

    std::wstring path;
    std::wstring matchedLogPath;
    double captureTime = 0.0; // day number; the time fine tune shifts it
    int32_t status = kNotMatched;
    std::unique_ptr<XpGPSInfo> fileGpsInfo;    // the tags the file had when read; null: none
    std::unique_ptr<GPSLogPoint> matchedPoint; // never null
    uint8_t writingNotGuaranteed = 1;          // another maker's maker note: a rewrite may break it
    uint8_t setByHand = 0;                     // the user dragged the marker
};
