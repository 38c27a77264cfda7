#pragma once
// One GPS log in the log list: its header, the reader that reads its file, the matching
// strategy and its track on the map. Points are loaded on first need and, with the point
// cache on (as in the running program), kept until the log goes.
//
// Threads: locates and loads run on the dispatcher's pool threads. The lock serialises the
// first load into the cache and the hand-over to the track; once the cache is filled it
// is only read, so the strategy reads it without the lock.

#include <atomic>
#include <vector>

#include "cartela/ILogTrack.h"
#include "foundation/XpCriticalSection.h"
#include "model/ILogContent.h"
#include "model/ILogMachingStrategy.h"
#include "model/ILogVersionParser.h"

class CLogContent : public ILogContent
{
public:
    using ILogTrack = Cartela::Map::LogTrack::ILogTrack;

    // The reader is not owned (the log manager's factory owns readers) and may be null.
    CLogContent(ILogVersionParser* reader, const LogHeader& header);
    CLogContent(const CLogContent&) = delete;
    CLogContent& operator=(const CLogContent&) = delete;

    // Process-wide; turned on once the content side is wired to the log list and never
    // turned off.
    static void EnablePointCache();
    static bool IsPointCacheEnabled();

    // Neither is owned. Loading for a locate and showing points need both.
    void SetStrategy(ILogMachingStrategy* strategy) { strategy_ = strategy; }
    void SetTrack(ILogTrack* track);
    // Without the map the log has no track; the list still needs an id for it.
    void SetUntrackedId(int id)
    {
        track_ = nullptr;
        id_ = id;
    }

    LogHeader* GetHeader() override { return &header_; }
    int LocatePosition(double captureTime, GPSLogPoint* point, int* status,
                       IMatchingMonitor* monitor, bool* cancelled) override;
    int GetId() override { return id_; }
    bool HasMatchedContents() override;
    int GetFormatVersion() override;
    int LoadPoints(std::vector<GPSLogPoint>* points) override;

    // hasPoints is written only once a load was attempted.
    void GetLoadState(bool* loaded, bool* hasPoints);
    // Loads (into the cache when it is on) and hands the points to the track; a failed
    // load hands nothing. ok tells whether the points loaded.
    void LoadAndShowPoints(bool* ok);
    // Empties the cache; the log stays loaded with its load result.
    void ClearPointCache();
    // Every point to the track, redrawing it once at the end.
    void ShowPoints(const std::vector<GPSLogPoint>& points);

private:
    int LoadInto(std::vector<GPSLogPoint>& target, bool fillsCache);
    void TakeTimesFrom(const std::vector<GPSLogPoint>& points);
    // The points to locate in, or null when this log holds none.
    const std::vector<GPSLogPoint>* LoadedPoints();
    int Locate(const std::vector<GPSLogPoint>& points, double captureTime, GPSLogPoint* point,
               int* status, IMatchingMonitor* monitor, bool* cancelled);

    ILogVersionParser* reader_;
    LogHeader header_;
    ILogMachingStrategy* strategy_ = nullptr;
    ILogTrack* track_ = nullptr;
    int id_ = -1;
    std::vector<GPSLogPoint> cache_;
    std::atomic<bool> cacheFilled_{false};
    XpCriticalSection lock_;
    std::atomic<bool> loaded_{false};
    std::atomic<int> loadResult_{kLogReadOk};
};
