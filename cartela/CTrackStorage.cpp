/*
 * Keeps a track's points in a vector, with a map from time to slot so that a repeated time
 * overwrites its position in place. Slots stay valid because points are only appended, never
 * erased or reordered. One mutex guards the vector, the index and both corners.
 */
#include "cartela/CTrackStorage.h"

#include <algorithm>
#include <cmath>

#include "cartela/IStorageMonitor.h"
#include "cartela/MapResult.h"

namespace Cartela::Map::LogTrack
{

int32_t CTrackStorage::AddPoint(double time, const GeoPosition* position, bool notify)
{
    if (position == nullptr)
        return kMapNotFound;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Must come before the point is stored: WidenCorners takes an empty vector as the sign to
        // start from this position.
        WidenCorners(*position);
        // NaN equals no time, so such a point is always appended (and kept out of the
        // index, whose order it would break).
        if (std::isnan(time))
        {
            points_.push_back(TrackPoint{time, *position});
        }
        else
        {
            // With two points stored, a new time gets slot 2, which the push_back below then
            // fills.
            auto [slot, added] = indexByTime_.try_emplace(time, points_.size());
            if (added)
                points_.push_back(TrackPoint{time, *position});
            else
                points_[slot->second].position = *position;
        }
    }
    // Runs after the lock is released, since the mutex is not recursive and a monitor calling
    // CopyPoints would deadlock.
    if (notify && monitor_ != nullptr)
        monitor_->OnStorageChanged();
    return kMapOk;
}

void CTrackStorage::WidenCorners(const GeoPosition& position)
{
    if (points_.empty())
    {
        northWest_ = position;
        southEast_ = position;
        return;
    }
    // Corners only grow, so a position later replaced still counts.
    northWest_.latitude = std::max(northWest_.latitude, position.latitude);
    northWest_.longitude = std::min(northWest_.longitude, position.longitude);
    southEast_.latitude = std::min(southEast_.latitude, position.latitude);
    southEast_.longitude = std::max(southEast_.longitude, position.longitude);
}

std::vector<TrackPoint> CTrackStorage::CopyPoints() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return points_;
}

bool CTrackStorage::IsEmpty() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return points_.empty();
}

size_t CTrackStorage::Size() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return points_.size();
}

void CTrackStorage::GetCorners(GeoPosition* northWest, GeoPosition* southEast) const
{
    std::lock_guard<std::mutex> lock(lock_);
    *northWest = northWest_;
    *southEast = southEast_;
}

} // namespace Cartela::Map::LogTrack
