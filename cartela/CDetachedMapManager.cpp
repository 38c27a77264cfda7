/*
 * Answers each map call with a fixed result and keeps nothing, so the calls need no order and no
 * lock. Notifications end in empty bodies, requests report kMapOk although nothing happens, and
 * the two queries describe a page that is not there. Three of the requests still turn down a null
 * object with kMapFail.
 */
#include "cartela/CDetachedMapManager.h"

#include "cartela/MapResult.h"

namespace Cartela::Map::MapView
{

void CDetachedMapManager::NotifyZoom(const void* /*sender*/, int32_t /*zoom*/) {}

void CDetachedMapManager::NotifyScopeChanged(const void* /*sender*/, int32_t /*level*/,
                                             const GeoPosition* /*northWest*/,
                                             const GeoPosition* /*southEast*/)
{
}

int32_t CDetachedMapManager::AdjustScope(int32_t /*reserved*/, const GeoPosition* /*northWest*/,
                                         const GeoPosition* /*southEast*/)
{
    return kMapOk;
}

void CDetachedMapManager::NotifyLoadComplete(int32_t /*result*/) {}

void CDetachedMapManager::NotifyLoadError(int32_t /*result*/) {}

int32_t CDetachedMapManager::NotifyConnectResult(int32_t /*result*/)
{
    return kMapOk;
}

// The marker is neither kept nor looked at, so null succeeds here, as it does in RemoveMarker and
// AddLogTrack.
int32_t CDetachedMapManager::AddMarker(Marker::IMarker* /*marker*/, int32_t /*placed*/,
                                       bool /*current*/)
{
    return kMapOk;
}

// The pointer is only compared with null and never followed; showing and hiding give the same
// answer.
int32_t CDetachedMapManager::ShowMarker(Marker::IMarker* marker, bool /*show*/)
{
    return marker == nullptr ? kMapFail : kMapOk;
}

int32_t CDetachedMapManager::RemoveMarker(Marker::IMarker* /*marker*/, int32_t /*id*/,
                                          bool /*current*/)
{
    return kMapOk;
}

int32_t CDetachedMapManager::AddLogTrack(LogTrack::ILogTrack* /*track*/, int32_t /*reserved*/)
{
    return kMapOk;
}

int32_t CDetachedMapManager::ShowLogTrack(LogTrack::ILogTrack* track, bool /*show*/)
{
    return track == nullptr ? kMapFail : kMapOk;
}

// Unlike RemoveMarker, this fails for a null track.
int32_t CDetachedMapManager::RemoveLogTrack(LogTrack::ILogTrack* track)
{
    return track == nullptr ? kMapFail : kMapOk;
}

int32_t CDetachedMapManager::ChangeMarkerStatus(int32_t /*id*/, int32_t /*status*/)
{
    return kMapOk;
}

int32_t CDetachedMapManager::MoveMarker(int32_t /*id*/, const GeoPosition* /*position*/)
{
    return kMapOk;
}

int32_t CDetachedMapManager::NotifyNavigate(const void* /*sender*/, int32_t /*value*/)
{
    return kMapOk;
}

// Neither corner is read, so null corners also give true.
bool CDetachedMapManager::IsOutsideScope(const GeoPosition* /*northWest*/,
                                         const GeoPosition* /*southEast*/)
{
    return true;
}

// NotifyLoadComplete does not change this answer, so code that waits for true here would wait
// forever.
bool CDetachedMapManager::IsPageLoaded()
{
    return false;
}

int32_t CDetachedMapManager::SetScope(const GeoPosition* /*northWest*/,
                                      const GeoPosition* /*southEast*/)
{
    return kMapOk;
}

} // namespace Cartela::Map::MapView
