#include "cartela/CMapViewEventSink.h"

#include "cartela/PageScript.h"

namespace Cartela::Map::MapView
{

void CMapViewEventSink::Init(PageScript* script, const void* view)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_script = script;
    m_view = view;
}

void CMapViewEventSink::OnLoadComplete(const void* /*sender*/, int32_t /*result*/) {}

void CMapViewEventSink::OnConnectResult(const void* /*sender*/, int32_t /*result*/) {}

void CMapViewEventSink::OnNavigate(const void* /*sender*/, int32_t /*value*/) {}

// A zoom the page itself reported is already shown there.
void CMapViewEventSink::OnZoomChanged(const void* sender, int32_t zoom)
{
    PageScript* script = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (sender == m_view)
            return;
        script = m_script;
    }
    if (script != nullptr)
        script->MapViewZoom(zoom);
}

void CMapViewEventSink::OnScopeChanged(const void* /*sender*/, int32_t level,
                                       const GeoPosition* northWest, const GeoPosition* southEast)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_level = level;
    if (northWest != nullptr)
        m_northWest = *northWest;
    if (southEast != nullptr)
        m_southEast = *southEast;
}

void CMapViewEventSink::GetScope(GeoPosition* northWest, GeoPosition* southEast,
                                 int32_t* level) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (northWest != nullptr)
        *northWest = m_northWest;
    if (southEast != nullptr)
        *southEast = m_southEast;
    if (level != nullptr)
        *level = m_level;
}

} // namespace Cartela::Map::MapView
