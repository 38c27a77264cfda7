#pragma once

#include <cstdint>

#include "cartela/CEventHandler.h"
#include "cartela/CLogTrackManager.h"
#include "cartela/CMapManager.h"
#include "cartela/CMarkerManager.h"
#include "cartela/CRelationSet.h"
#include "cartela/IMapEngine.h"

namespace Cartela::Map
{

// The engine owns everything the library makes. Its managers are its members: the same
// pointers for every GetManager call, living exactly as long as the engine.
class CMapEngine : public IMapEngine
{
public:
    CMapEngine();
    ~CMapEngine() override;

    CMapEngine(const CMapEngine&) = delete;
    CMapEngine& operator=(const CMapEngine&) = delete;

    void Release() override;
    void Shutdown() override;
    int32_t GetManager(int32_t kind, void** out) override;

    // Routes the managers' page requests to another map manager (the views, or a test's
    // recording page). Call it before the managers are used.
    void SetMapManager(MapView::IInternalMapManager* page);
    CEventHandler& GetEventHandler() { return eventHandler_; }
    MapView::CMapManager& GetMapManager() { return mapManager_; }

private:
    // Constructed in this order, destroyed in the reverse.
    MachingRelation::CRelationSet relations_;
    Marker::CMarkerManager markerManager_;
    LogTrack::CLogTrackManager logTrackManager_;
    MapView::CMapManager mapManager_;
    CEventHandler eventHandler_;
};

} // namespace Cartela::Map
