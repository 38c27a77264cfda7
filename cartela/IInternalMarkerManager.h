#pragma once

#include <cstdint>

#include "cartela/GeoPosition.h"

namespace Cartela::Map::Marker
{

// What the page handlers and the relations ask of the marker manager.
class IInternalMarkerManager
{
public:
    virtual ~IInternalMarkerManager() = default;
    virtual void Reserved1(const void* /*sender*/, int32_t /*a*/, int32_t /*b*/) {}
    virtual void Reserved2(const void* /*sender*/, int32_t /*a*/, int32_t /*b*/) {}
    virtual void MoveMarker(const void* sender, int32_t id, const GeoPosition* position) = 0;
    virtual void RevertMarkerPosition(const void* sender, int32_t id, int32_t source) = 0;
    virtual void SetMarkerSelection(const void* sender, int32_t id, bool select, bool scroll) = 0;
    // The map page has just loaded: every marker that found no page when it was placed
    // goes on it now, the others are there already.
    virtual void PlaceWaitingMarkers() = 0;
};

} // namespace Cartela::Map::Marker
