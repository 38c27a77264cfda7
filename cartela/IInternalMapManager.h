/*
 * Declares an abstract interface without state, so locking and call order are left to the
 * implementing class. Markers and tracks go in as bare pointers or as ids, and areas as a pair of
 * corners, north-west first.
 */
#pragma once

#include <cstdint>

#include "cartela/GeoPosition.h"

namespace Cartela::Map::Marker
{
class IMarker;
}
namespace Cartela::Map::LogTrack
{
class ILogTrack;
}

namespace Cartela::Map::MapView
{

// The one place through which markers, log tracks and the page handlers act on the map
// page. Positions are signed arc-minutes, except in NotifyScopeChanged (degrees as the
// page reported them).
class IInternalMapManager
{
public:
    virtual ~IInternalMapManager() = default;
    virtual void NotifyZoom(const void* sender, int32_t zoom) = 0;
    // GeoPosition::IsValid cannot vet these corners: its limits are in arc-minutes, so a longitude
    // of 200 degrees would still pass against 10800.
    virtual void NotifyScopeChanged(const void* sender, int32_t level, const GeoPosition* northWest,
                                    const GeoPosition* southEast) = 0;
    virtual int32_t AdjustScope(int32_t reserved, const GeoPosition* northWest,
                                const GeoPosition* southEast) = 0;
    virtual void NotifyLoadComplete(int32_t result) = 0;
    virtual void NotifyLoadError(int32_t result) = 0;
    virtual int32_t NotifyConnectResult(int32_t result) = 0;
    virtual int32_t AddMarker(Marker::IMarker* marker, int32_t placed, bool current) = 0;
    virtual int32_t ShowMarker(Marker::IMarker* marker, bool show) = 0;
    virtual int32_t RemoveMarker(Marker::IMarker* marker, int32_t id, bool current) = 0;
    virtual int32_t AddLogTrack(LogTrack::ILogTrack* track, int32_t reserved) = 0;
    virtual int32_t ShowLogTrack(LogTrack::ILogTrack* track, bool show) = 0;
    virtual int32_t RemoveLogTrack(LogTrack::ILogTrack* track) = 0;
    virtual int32_t ChangeMarkerStatus(int32_t id, int32_t status) = 0;
    // A latitude of 35.5 degrees north goes in as 35.5 * 60 = 2130.
    virtual int32_t MoveMarker(int32_t id, const GeoPosition* position) = 0;
    virtual int32_t NotifyNavigate(const void* sender, int32_t value) = 0;
    // Both corners have the same type, so the compiler accepts them swapped; keep north-west first
    // here and in SetScope.
    virtual bool IsOutsideScope(const GeoPosition* northWest, const GeoPosition* southEast) = 0;
    virtual bool IsPageLoaded() = 0;
    virtual int32_t SetScope(const GeoPosition* northWest, const GeoPosition* southEast) = 0;
};

} // namespace Cartela::Map::MapView
