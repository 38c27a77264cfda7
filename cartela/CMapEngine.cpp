/*
 * Wires the managers, the relation set and the event handler together, then hands the managers out
 * by number. The map manager's sinks listen to the marker and track managers, so program changes
 * reach the page, while those managers send their page requests straight to the map manager. At
 * the end things go in a fixed order: event delivery, then the browser panes, then tracks and
 * markers.
 */
#include "cartela/CMapEngine.h"

#include "cartela/MapResult.h"

namespace Cartela::Map
{

CMapEngine::CMapEngine()
{
    relations_.SetMarkerManager(&markerManager_);
    markerManager_.SetRelationSet(&relations_);
    markerManager_.SetLogTrackManager(&logTrackManager_);
    logTrackManager_.SetRelationSet(&relations_);
    mapManager_.SetManagers(&markerManager_, &logTrackManager_);
    mapManager_.SetEventHandler(&eventHandler_);
    markerManager_.AddListener(&mapManager_.MarkerSink());
    logTrackManager_.AddListener(&mapManager_.TrackSink());
    SetMapManager(&mapManager_);
    markerManager_.SetEventHandler(&eventHandler_);
    logTrackManager_.SetEventHandler(&eventHandler_);
}

// The event thread runs listeners against the managers, so it ends before anything it
// uses goes, whether or not the caller stopped it first.
CMapEngine::~CMapEngine()
{
    eventHandler_.Stop();
    mapManager_.Teardown();
    logTrackManager_.Clear();
    markerManager_.Clear();
}

void CMapEngine::Release()
{
    delete this;
}

void CMapEngine::Shutdown()
{
    eventHandler_.Stop();
}

int32_t CMapEngine::GetManager(int32_t kind, void** out)
{
    if (out == nullptr)
        return kMapFail;
    eventHandler_.Start();
    switch (kind)
    {
    // Each cast names the interface before the pointer turns into void*, since the caller can only
    // cast back to exactly that type and a class with several bases has several addresses.
    case kMarkerManager:
        *out = static_cast<Marker::IMarkerManager*>(&markerManager_);
        return kMapOk;
    case kLogTrackManager:
        *out = static_cast<LogTrack::ILogTrackManager*>(&logTrackManager_);
        return kMapOk;
    case kMapManager:
        *out = static_cast<MapView::IMapManager*>(&mapManager_);
        return kMapOk;
    default:
        *out = nullptr;
        return kMapFail;
    }
}

void CMapEngine::SetMapManager(MapView::IInternalMapManager* page)
{
    markerManager_.SetMapManager(page);
    logTrackManager_.SetMapManager(page);
}

} // namespace Cartela::Map
