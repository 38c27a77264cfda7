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
        std::lock_guard<std::mutex> lock(m_lock);
        WidenCorners(*position);
        // NaN equals no time, so such a point is always appended (and kept out of the
        // index, whose order it would break).
        if (std::isnan(time))
        {
            m_points.push_back(TrackPoint{time, *position});
        }
        else
        {
            auto [slot, added] = m_indexByTime.try_emplace(time, m_points.size());
            if (added)
                m_points.push_back(TrackPoint{time, *position});
            else
                m_points[slot->second].position = *position;
        }
    }
    if (notify && m_monitor != nullptr)
        m_monitor->OnStorageChanged();
    return kMapOk;
}

void CTrackStorage::WidenCorners(const GeoPosition& position)
{
    if (m_points.empty())
    {
        m_northWest = position;
        m_southEast = position;
        return;
    }
    m_northWest.latitude = std::max(m_northWest.latitude, position.latitude);
    m_northWest.longitude = std::min(m_northWest.longitude, position.longitude);
    m_southEast.latitude = std::min(m_southEast.latitude, position.latitude);
    m_southEast.longitude = std::max(m_southEast.longitude, position.longitude);
}

std::vector<TrackPoint> CTrackStorage::CopyPoints() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_points;
}

bool CTrackStorage::IsEmpty() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_points.empty();
}

size_t CTrackStorage::Size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_points.size();
}

void CTrackStorage::GetCorners(GeoPosition* northWest, GeoPosition* southEast) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    *northWest = m_northWest;
    *southEast = m_southEast;
}

} // namespace Cartela::Map::LogTrack
