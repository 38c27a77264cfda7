#pragma once

#include <cstdint>

#include "cartela/CartelaApi.h"
#include "cartela/GeoPosition.h"

namespace Cartela::Map::MapView
{

// Listener of the map manager. Load, connection and navigation reports arrive on the
// library's event thread; zoom and visible-area changes on the view's thread.
class CARTELA_API IMapViewEvent
{
public:
    virtual ~IMapViewEvent() = default;
    virtual void OnLoadComplete(const void* sender, int32_t result) = 0;
    // Never fired.
    virtual void OnReserved2(const void* /*sender*/, int32_t /*value*/) {}
    virtual void OnConnectResult(const void* sender, int32_t result) = 0;
    virtual void OnNavigate(const void* sender, int32_t value) = 0;
    virtual void OnZoomChanged(const void* sender, int32_t zoom) = 0;
    // Never fired.
    virtual void OnReserved6(const void* /*sender*/, int32_t /*value*/) {}
    // Corners in degrees, as the page reported them.
    virtual void OnScopeChanged(const void* sender, int32_t level, const GeoPosition* northWest,
                                const GeoPosition* southEast) = 0;
};

} // namespace Cartela::Map::MapView
