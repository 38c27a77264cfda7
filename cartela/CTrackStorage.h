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
    explicit CTrackStorage(IStorageMonitor* monitor) : monitor_(monitor) {}

    int32_t AddPoint(double time, const GeoPosition* position, bool notify) override;

    std::vector<TrackPoint> CopyPoints() const;
    bool IsEmpty() const;
    size_t Size() const;
    // Largest latitude with smallest longitude, smallest latitude with largest longitude;
    // invalid positions while empty.
    void GetCorners(GeoPosition* northWest, GeoPosition* southEast) const;

private:
    void WidenCorners(const GeoPosition& position);

    IStorageMonitor* const monitor_;
    mutable std::mutex lock_;
    std::vector<TrackPoint> points_;
    std::map<double, size_t> indexByTime_;
    GeoPosition northWest_;
    GeoPosition southEast_;
};

} // namespace Cartela::Map::LogTrack
