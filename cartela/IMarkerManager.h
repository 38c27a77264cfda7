#pragma once

#include <cstdint>

#include "cartela/CartelaApi.h"
#include "cartela/GeoPosition.h"
#include "cartela/MarkerCreateInfo.h"

namespace Cartela::Map::Marker
{

class IMarker;
class IMarkerManagerEvent;

// The map's markers, one per picture. Marker ids are 1 << 16 | n and never repeat within
// a run. Results: 0 success, 1 for a null argument or an unknown id, kMapFail where noted.
class CARTELA_API IMarkerManager
{
public:
    virtual ~IMarkerManager() = default;
    virtual int32_t AddListener(IMarkerManagerEvent* listener) = 0;
    virtual int32_t RemoveListener(IMarkerManagerEvent* listener) = 0;
    // Writes the new id into info and *marker. 1 for a null argument; kMapIdsUsedUp once
    // every id of the kind has been handed out (no later call can succeed);
    // kMapOutOfMemory or kMapFail when this marker could not be made (a later one may).
    // Nothing of a refused marker is kept, and info keeps the id it came with.
    virtual int32_t CreateMarker(IMarker** marker, MarkerCreateInfo* info,
                                 const GeoPosition* position, int32_t logTrackId) = 0;
    virtual int32_t RemoveAllMarkers() = 0;
    virtual int32_t RemoveMarker(IMarker* marker) = 0;
    virtual int32_t RemoveMarkerById(int32_t id) = 0;
    // -1 (or any unknown id) deselects the selected marker and track.
    virtual int32_t SelectMarker(int32_t id, bool scroll) = 0;
    virtual int32_t GetCount(int32_t* count) = 0;
    // Ascending id order.
    virtual int32_t GetAt(uint32_t index, IMarker** marker) = 0;
    virtual int32_t Find(int32_t id, IMarker** marker) = 0;
    // kMapFail when no marker has the id.
    virtual int32_t SetLogTrack(int32_t markerId, int32_t logTrackId) = 0;
    virtual int32_t SetMarkerTimes(double time) = 0;
    virtual int32_t ShowCurrentMarker(int32_t markerId, bool show) = 0;
    virtual int32_t SetScope(const GeoPosition* northWest, const GeoPosition* southEast) = 0;
    // kMapFail when no marker has the id.
    virtual int32_t RefreshMarker(int32_t id, int32_t ignored) = 0;
};

} // namespace Cartela::Map::Marker
