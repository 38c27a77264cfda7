#pragma once

#include <cstdint>
#include <mutex>

#include "cartela/GeoPosition.h"
#include "cartela/IMapViewEvent.h"

namespace Cartela::Map::MapView
{

class PageScript;

// Keeps the area and level the page last reported, and passes zoom requests of other
// senders to the page.
class CMapViewEventSink : public IMapViewEvent
{
public:
    void Init(PageScript* script, const void* view);

    void OnLoadComplete(const void* sender, int32_t result) override;
    void OnConnectResult(const void* sender, int32_t result) override;
    void OnNavigate(const void* sender, int32_t value) override;
    void OnZoomChanged(const void* sender, int32_t zoom) override;
    void OnScopeChanged(const void* sender, int32_t level, const GeoPosition* northWest,
                        const GeoPosition* southEast) override;

    // The page scope in degrees; the invalid position until the page reports one.
    void GetScope(GeoPosition* northWest, GeoPosition* southEast, int32_t* level) const;

private:
    // Written on the view thread, read by callers on any thread.
    mutable std::mutex lock_;
    GeoPosition northWest_;
    GeoPosition southEast_;
    int32_t level_ = 0;
    const void* view_ = nullptr;
    PageScript* script_ = nullptr;
};

} // namespace Cartela::Map::MapView
