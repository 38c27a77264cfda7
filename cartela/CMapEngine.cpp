#include "cartela/CMapEngine.h"

#include "cartela/MapResult.h"

namespace Cartela::Map
{

CMapEngine::CMapEngine()
{
    m_relations.SetMarkerManager(&m_markerManager);
    m_markerManager.SetRelationSet(&m_relations);
    m_markerManager.SetLogTrackManager(&m_logTrackManager);
    m_logTrackManager.SetRelationSet(&m_relations);
    m_mapManager.SetManagers(&m_markerManager, &m_logTrackManager);
    m_mapManager.SetEventHandler(&m_eventHandler);
    m_markerManager.AddListener(&m_mapManager.MarkerSink());
    m_logTrackManager.AddListener(&m_mapManager.TrackSink());
    SetMapManager(&m_mapManager);
    m_markerManager.SetEventHandler(&m_eventHandler);
    m_logTrackManager.SetEventHandler(&m_eventHandler);
}

// The event thread runs listeners against the managers, so it ends before anything it
// uses goes, whether or not the caller stopped it first.
CMapEngine::~CMapEngine()
{
    m_eventHandler.Stop();
    m_mapManager.Teardown();
    m_logTrackManager.Clear();
    m_markerManager.Clear();
}

void CMapEngine::Release()
{
    delete this;
}

void CMapEngine::Shutdown()
{
    m_eventHandler.Stop();
}

int32_t CMapEngine::GetManager(int32_t kind, void** out)
{
    if (out == nullptr)
        return kMapFail;
    m_eventHandler.Start();
    switch (kind)
    {
    case kMarkerManager:
        *out = static_cast<Marker::IMarkerManager*>(&m_markerManager);
        return kMapOk;
    case kLogTrackManager:
        *out = static_cast<LogTrack::ILogTrackManager*>(&m_logTrackManager);
        return kMapOk;
    case kMapManager:
        *out = static_cast<MapView::IMapManager*>(&m_mapManager);
        return kMapOk;
    default:
        *out = nullptr;
        return kMapFail;
    }
}

void CMapEngine::SetMapManager(MapView::IInternalMapManager* page)
{
    m_markerManager.SetMapManager(page);
    m_logTrackManager.SetMapManager(page);
}

} // namespace Cartela::Map
