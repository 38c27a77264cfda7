#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "cartela/CMarker.h"
#include "cartela/CRefPtr.h"
#include "cartela/IInternalMarkerManager.h"
#include "cartela/IMarkerManager.h"
#include "cartela/IMarkerManagerEvent.h"
#include "cartela/IdRegistry.h"
#include "cartela/ListenerSet.h"

namespace Cartela::Map
{
class IEventHandler;
class IFCommand;
} // namespace Cartela::Map
namespace Cartela::Map::MapView
{
class IInternalMapManager;
}
namespace Cartela::Map::LogTrack
{
class IInternalLogTrackManager;
}
namespace Cartela::Map::MachingRelation
{
class CRelationSet;
class CRelationship;
} // namespace Cartela::Map::MachingRelation

namespace Cartela::Map::Marker
{

// The markers of the map, one per picture, by id.
//
// One re-entrant state lock guards the id map, the selection holder and every marker's
// fields: the main program, the page handlers and the event thread all act on markers.
// Listeners that hear of removals are called outside it.
class CMarkerManager : public IMarkerManager, public IInternalMarkerManager
{
public:
    static constexpr int32_t kIdKind = 1 << 16;
    // Ids must never repeat within a run: the main program uses them as content ids.
    static constexpr uint32_t kIdsPerKind = 0x10000;

    CMarkerManager();
    ~CMarkerManager() override;

    CMarkerManager(const CMarkerManager&) = delete;
    CMarkerManager& operator=(const CMarkerManager&) = delete;

    // Wiring by the engine, before any use.
    void SetRelationSet(MachingRelation::CRelationSet* relations) { relations_ = relations; }
    void SetLogTrackManager(LogTrack::IInternalLogTrackManager* tracks) { tracks_ = tracks; }
    void SetMapManager(MapView::IInternalMapManager* page) { page_ = page; }
    void SetEventHandler(IEventHandler* events) { events_ = events; }

    // Deletes every marker without events (the engine's end).
    void Clear();

    // IMarkerManager
    int32_t AddListener(IMarkerManagerEvent* listener) override;
    int32_t RemoveListener(IMarkerManagerEvent* listener) override;
    int32_t CreateMarker(IMarker** marker, MarkerCreateInfo* info, const GeoPosition* position,
                         int32_t logTrackId) override;
    int32_t RemoveAllMarkers() override;
    int32_t RemoveMarker(IMarker* marker) override;
    int32_t RemoveMarkerById(int32_t id) override;
    int32_t SelectMarker(int32_t id, bool scroll) override;
    int32_t GetCount(int32_t* count) override;
    int32_t GetAt(uint32_t index, IMarker** marker) override;
    int32_t Find(int32_t id, IMarker** marker) override;
    int32_t SetLogTrack(int32_t markerId, int32_t logTrackId) override;
    int32_t SetMarkerTimes(double time) override;
    int32_t ShowCurrentMarker(int32_t markerId, bool show) override;
    int32_t SetScope(const GeoPosition* northWest, const GeoPosition* southEast) override;
    int32_t RefreshMarker(int32_t id, int32_t ignored) override;

    // IInternalMarkerManager
    void MoveMarker(const void* sender, int32_t id, const GeoPosition* position) override;
    void RevertMarkerPosition(const void* sender, int32_t id, int32_t source) override;
    void SetMarkerSelection(const void* sender, int32_t id, bool select, bool scroll) override;
    void PlaceWaitingMarkers() override;

    // For the markers.
    std::recursive_mutex& StateLock() { return lock_; }
    MapView::IInternalMapManager& Page() { return *page_; }
    void PostEvent(IFCommand* event);

private:
    CMarker* FindLocked(int32_t id) const;
    bool ReserveIds(uint32_t count) const;
    int32_t NextId();
    void EnsureCurrentMarker(const MarkerCreateInfo& info, const GeoPosition& position);
    void LinkToRelation(CMarker& marker, MachingRelation::CRelationship* relation);
    CRefPtr<CMarker> ClaimForRemoval(int32_t id);
    bool EraseRemoved(const CRefPtr<CMarker>& marker);
    bool LowestUnclaimedId(int32_t* id);

    std::recursive_mutex lock_;
    IdRegistry<CMarker> markers_;
    uint32_t counter_ = 0;
    ListenerSet<IMarkerManagerEvent> listeners_{
        ListenerSet<IMarkerManagerEvent>::Order::Descending};
    CRefPtr<CMarker> selected_;
    CRefPtr<CMarker> current_;
    int32_t shownMarkerId_ = -1;
    MachingRelation::CRelationSet* relations_ = nullptr;
    LogTrack::IInternalLogTrackManager* tracks_ = nullptr;
    MapView::IInternalMapManager* page_ = nullptr;
    IEventHandler* events_ = nullptr;
};

} // namespace Cartela::Map::Marker
