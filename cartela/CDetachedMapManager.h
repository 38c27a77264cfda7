#pragma once

#include "cartela/IInternalMapManager.h"

namespace Cartela::Map::MapView
{

// The map manager's internal side while the library has no views: a page that never
// reports its load. Markers and tracks stay unplaced and every page request they make
// is dropped, exactly as requests to a page that has not loaded are.
class CDetachedMapManager : public IInternalMapManager
{
public:
    void NotifyZoom(const void* sender, int32_t zoom) override;
    void NotifyScopeChanged(const void* sender, int32_t level, const GeoPosition* northWest,
                            const GeoPosition* southEast) override;
    int32_t AdjustScope(int32_t reserved, const GeoPosition* northWest,
                        const GeoPosition* southEast) override;
    void NotifyLoadComplete(int32_t result) override;
    void NotifyLoadError(int32_t result) override;
    int32_t NotifyConnectResult(int32_t result) override;
    int32_t AddMarker(Marker::IMarker* marker, int32_t placed, bool current) override;
    int32_t ShowMarker(Marker::IMarker* marker, bool show) override;
    int32_t RemoveMarker(Marker::IMarker* marker, int32_t id, bool current) override;
    int32_t AddLogTrack(LogTrack::ILogTrack* track, int32_t reserved) override;
    int32_t ShowLogTrack(LogTrack::ILogTrack* track, bool show) override;
    int32_t RemoveLogTrack(LogTrack::ILogTrack* track) override;
    int32_t ChangeMarkerStatus(int32_t id, int32_t status) override;
    int32_t MoveMarker(int32_t id, const GeoPosition* position) override;
    int32_t NotifyNavigate(const void* sender, int32_t value) override;
    // No area was ever reported, so every box lies outside it.
    bool IsOutsideScope(const GeoPosition* northWest, const GeoPosition* southEast) override;
    bool IsPageLoaded() override;
    int32_t SetScope(const GeoPosition* northWest, const GeoPosition* southEast) override;
};

} // namespace Cartela::Map::MapView
