/*
 * Holds the last scope and level behind one lock, and turns zoom changes into page script calls.
 * OnScopeChanged writes the stored values and GetScope copies them out under the same lock, so a
 * reader never meets a half-written update. Init supplies the script and the view that zoom
 * senders are compared with; until it has run, zooms go nowhere.
 */
#include "cartela/CMapViewEventSink.h"

#include "cartela/PageScript.h"

namespace Cartela::Map::MapView
{

void CMapViewEventSink::Init(PageScript* script, const void* view)
{
    std::lock_guard<std::mutex> lock(lock_);
    script_ = script;
    view_ = view;
}

void CMapViewEventSink::OnLoadComplete(const void* /*sender*/, int32_t /*result*/) {}

void CMapViewEventSink::OnConnectResult(const void* /*sender*/, int32_t /*result*/) {}

void CMapViewEventSink::OnNavigate(const void* /*sender*/, int32_t /*value*/) {}

// A zoom the page itself reported is already shown there.
void CMapViewEventSink::OnZoomChanged(const void* sender, int32_t zoom)
{
    PageScript* script = nullptr;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (sender == view_)
            return;
        // Copied out so that the script call below runs without the lock, which leaves GetScope
        // free meanwhile.
        script = script_;
    }
    if (script != nullptr)
        script->MapViewZoom(zoom);
}

void CMapViewEventSink::OnScopeChanged(const void* /*sender*/, int32_t level,
                                       const GeoPosition* northWest, const GeoPosition* southEast)
{
    std::lock_guard<std::mutex> lock(lock_);
    level_ = level;
    // A null corner keeps its earlier value, while the level is replaced on every call.
    if (northWest != nullptr)
        northWest_ = *northWest;
    if (southEast != nullptr)
        southEast_ = *southEast;
}

void CMapViewEventSink::GetScope(GeoPosition* northWest, GeoPosition* southEast,
                                 int32_t* level) const
{
    std::lock_guard<std::mutex> lock(lock_);
    if (northWest != nullptr)
        *northWest = northWest_;
    if (southEast != nullptr)
        *southEast = southEast_;
    if (level != nullptr)
        *level = level_;
}

} // namespace Cartela::Map::MapView
