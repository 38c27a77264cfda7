#include "model/CLogContent.h"

#include <cstdio>

#include "cartela/ILogTrackPointSet.h"
#include "cartela/MapResult.h"
#include "model/CScopedLock.h"

namespace
{

std::atomic<bool> pointCacheEnabled{false};

// The log list only shows the log as failed; the diagnostic output says where to look.
void ReportUnreadLog(const XpString& path, const LogReadReport& report)
{
    std::fprintf(stderr, "trailmark: the log %s cannot be read: %s\n", path.ToNarrow().GetString(),
                 report.Describe().c_str());
}

} // namespace

CLogContent::CLogContent(ILogVersionParser* reader, const LogHeader& header)
    : reader_(reader), header_(header)
{
}

void CLogContent::EnablePointCache()
{
    pointCacheEnabled.store(true);
}

bool CLogContent::IsPointCacheEnabled()
{
    return pointCacheEnabled.load();
}

void CLogContent::SetTrack(ILogTrack* track)
{
    track_ = track;
    int32_t id = -1;
    if (track_ == nullptr || track_->GetId(&id) != Cartela::Map::kMapOk)
    {
        id = -1;
    }
    id_ = id;
}

bool CLogContent::HasMatchedContents()
{
    return track_ != nullptr && track_->HasMarkers();
}

int CLogContent::GetFormatVersion()
{
    return reader_ != nullptr ? reader_->GetVersion() : 0;
}

void CLogContent::GetLoadState(bool* loaded, bool* hasPoints)
{
    const bool isLoaded = loaded_.load();
    if (loaded != nullptr)
    {
        *loaded = isLoaded;
    }
    if (isLoaded && hasPoints != nullptr)
    {
        *hasPoints = cacheFilled_.load() && !cache_.empty();
    }
}

int CLogContent::LoadPoints(std::vector<GPSLogPoint>* points)
{
    if (reader_ == nullptr || points == nullptr)
    {
        // A log without reader has failed for good; it must not be offered again.
        loadResult_.store(kLogReadNotALog);
        if (reader_ == nullptr)
        {
            loaded_.store(true);
        }
        return kLogReadNotALog;
    }
    if (points == &cache_)
    {
        // The cache is filled once, under the lock: a second thread waits for the first
        // load and then takes its result, and a failed log stays failed.
        CScopedLock lock(&lock_);
        if (!cache_.empty())
        {
            return kLogReadOk;
        }
        if (cacheFilled_.load())
        {
            return loadResult_.load();
        }
        return LoadInto(cache_, true);
    }
    if (!points->empty())
    {
        return kLogReadOk;
    }
    return LoadInto(*points, false);
}

int CLogContent::LoadInto(std::vector<GPSLogPoint>& target, bool fillsCache)
{
    LogReadReport report;
    const int result = reader_->ReadPoints(header_.GetPath(), &target, &report);
    TakeTimesFrom(target);
    if (result != kLogReadOk)
    {
        target.clear();
        ReportUnreadLog(header_.GetPath(), report);
    }
    loadResult_.store(result);
    if (fillsCache)
    {
        cacheFilled_.store(true);
    }
    loaded_.store(true);
    return result;
}

// The points are the truth about the log's range; the times from the file check were
// only taken from its first and last RMC sentences.
void CLogContent::TakeTimesFrom(const std::vector<GPSLogPoint>& points)
{
    if (points.empty())
    {
        return;
    }
    const double first = points.front().position.time;
    const double last = points.back().position.time;
    if (first != 0.0 && first != header_.startTime)
    {
        header_.startTime = first;
    }
    if (last != 0.0 && last != header_.endTime)
    {
        header_.endTime = last;
    }
}

void CLogContent::ShowPoints(const std::vector<GPSLogPoint>& points)
{
    CScopedLock lock(IsPointCacheEnabled() ? &lock_ : nullptr);
    Cartela::Map::LogTrack::ILogTrackPointSet* pointSet =
        track_ != nullptr ? track_->GetPointSet() : nullptr;
    if (pointSet == nullptr)
    {
        return;
    }
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const GeoPosition position = points[i].position.ToGeoPosition();
        pointSet->AddPoint(points[i].position.time, &position, i + 1 == points.size());
    }
}

void CLogContent::LoadAndShowPoints(bool* ok)
{
    std::vector<GPSLogPoint> temporary;
    std::vector<GPSLogPoint>& target = IsPointCacheEnabled() ? cache_ : temporary;
    const int result = LoadPoints(&target);
    if (ok != nullptr)
    {
        *ok = result == kLogReadOk;
    }
    ShowPoints(result == kLogReadOk ? target : std::vector<GPSLogPoint>());
}

void CLogContent::ClearPointCache()
{
    CScopedLock lock(&lock_);
    cacheFilled_.store(false);
    cache_.clear();
}

int CLogContent::LocatePosition(double captureTime, GPSLogPoint* point, int* status,
                                IMatchingMonitor* monitor, bool* cancelled)
{
    if (loaded_.load())
    {
        // Only a filled cache is read without the lock; it no longer changes.
        if (cacheFilled_.load() && !cache_.empty())
        {
            return Locate(cache_, captureTime, point, status, monitor, cancelled);
        }
        return loadResult_.load();
    }
    std::vector<GPSLogPoint> temporary;
    std::vector<GPSLogPoint>& target = IsPointCacheEnabled() ? cache_ : temporary;
    const int result = LoadPoints(&target);
    if (result != kLogReadOk)
    {
        loaded_.store(true);
        return result;
    }
    ShowPoints(target);
    return Locate(target, captureTime, point, status, monitor, cancelled);
}

int CLogContent::Locate(const std::vector<GPSLogPoint>& points, double captureTime,
                        GPSLogPoint* point, int* status, IMatchingMonitor* monitor, bool* cancelled)
{
    if (strategy_ == nullptr)
    {
        // Without a strategy the log cannot answer; it counts as unreadable from now on.
        CScopedLock lock(&lock_);
        loaded_.store(true);
        loadResult_.store(kLogReadNotALog);
        return kLogReadNotALog;
    }
    strategy_->LocatePosition(points, header_.bias, captureTime, point, status, monitor, cancelled);
    return loadResult_.load();
}
