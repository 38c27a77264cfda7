#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "cartela/ILogTrackPointSet.h"
#include "cartela/TrackPoint.h"

namespace Cartela::Map::LogTrack
{

class IStorageMonitor;

// The points of one log track in insertion order, with the corners of every position
// seen. A day's log at one point per second is 86,400 points, so the "same time replaces"
// rule goes through an ordered index of times instead of a search of every point.
class CTrackStorage : public ILogTrackPointSet
{
public:
    explicit CTrackStorage(IStorageMonitor* monitor) : m_monitor(monitor) {}

    int32_t AddPoint(double time, const GeoPosition* position, bool notify) override;

    std::vector<TrackPoint> CopyPoints() const;
    bool IsEmpty() const;
    size_t Size() const;
    // Largest latitude with smallest longitude, smallest latitude with largest longitude;
    // invalid positions while empty.
    void GetCorners(GeoPosition* northWest, GeoPosition* southEast) const;

private:
    void WidenCorners(const GeoPosition& position);

    IStorageMonitor* const m_monitor;
    mutable std::mutex m_lock;
    std::vector<TrackPoint> m_points;
    std::map<double, size_t> m_indexByTime;
    GeoPosition m_northWest;
    GeoPosition m_southEast;
};

} // namespace Cartela::Map::LogTrack
