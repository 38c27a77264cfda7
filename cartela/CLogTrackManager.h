#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "cartela/CLogTrack.h"
#include "cartela/CRefPtr.h"
#include "cartela/IInternalLogTrackManager.h"
#include "cartela/ILogTrackManager.h"
#include "cartela/ILogTrackManagerEvent.h"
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
namespace Cartela::Map::MachingRelation
{
class CRelationSet;
}

namespace Cartela::Map::LogTrack
{

// The log tracks of the map, one per GPS log, by id.
//
// One re-entrant state lock guards the id map, the selection holder and every track's
// fields. It ranks after the marker manager's lock and the relations' locks; listeners
// that hear of removals and time-offset changes are called outside it.
class CLogTrackManager : public ILogTrackManager, public IInternalLogTrackManager
{
public:
    static constexpr int32_t kIdKind = 2 << 16;
    // Ids must never repeat within a run: the main program uses them as log ids.
    static constexpr uint32_t kIdsPerKind = 0x10000;

    CLogTrackManager();
    ~CLogTrackManager() override;

    CLogTrackManager(const CLogTrackManager&) = delete;
    CLogTrackManager& operator=(const CLogTrackManager&) = delete;

    // Wiring by the engine, before any use.
    void SetRelationSet(MachingRelation::CRelationSet* relations) { relations_ = relations; }
    void SetMapManager(MapView::IInternalMapManager* page) { page_ = page; }
    void SetEventHandler(IEventHandler* events) { events_ = events; }

    // Deletes every track without events (the engine's end).
    void Clear();

    // ILogTrackManager
    int32_t AddListener(ILogTrackManagerEvent* listener) override;
    int32_t RemoveListener(ILogTrackManagerEvent* listener) override;
    int32_t CreateLogTrack(ILogTrack** track, void* reserved, int32_t timeOffset,
                           const std::wstring* name) override;
    int32_t RemoveAllLogTracks() override;
    int32_t RemoveLogTrack(ILogTrack* track) override;
    int32_t RemoveLogTrackById(int32_t id) override;
    int32_t SelectLogTrack(int32_t id) override;
    int32_t ShowLogTracks(const std::vector<int32_t>& ids, bool show, bool adjustScope) override;
    int32_t GetCount(int32_t* count) override;
    int32_t GetAt(uint32_t index, ILogTrack** track) override;
    int32_t Find(int32_t id, ILogTrack** track) override;
    int32_t FitScopeToTracks() override;

    // IInternalLogTrackManager
    void SetLogTrackSelection(const void* sender, int32_t id, bool select, bool scroll) override;
    void PlaceWaitingTracks() override;

    // For the tracks.
    std::recursive_mutex& StateLock() { return lock_; }
    MapView::IInternalMapManager& Page() { return *page_; }
    void PostEvent(IFCommand* event);

private:
    CLogTrack* FindLocked(int32_t id) const;
    CRefPtr<CLogTrack> ClaimForRemoval(int32_t id);
    bool LowestUnclaimedId(int32_t* id);
    int32_t ShowTracksLocked(const std::vector<int32_t>& ids, bool adjustScope);
    int32_t HideTracksLocked(const std::vector<int32_t>& ids);
    void WidenBox(const GeoPosition& northWest, const GeoPosition& southEast);

    MapView::IInternalMapManager* page_ = nullptr;
    MachingRelation::CRelationSet* relations_ = nullptr;
    IEventHandler* events_ = nullptr;
    CRefPtr<CLogTrack> selected_;
    ListenerSet<ILogTrackManagerEvent> listeners_{
        ListenerSet<ILogTrackManagerEvent>::Order::Descending};
    std::recursive_mutex lock_;
    IdRegistry<CLogTrack> tracks_;
    uint32_t counter_ = 0;
    // Serialises ShowLogTracks, which builds the box of the tracks last shown.
    std::mutex showLock_;
    GeoPosition boxNorthWest_;
    GeoPosition boxSouthEast_;
};

} // namespace Cartela::Map::LogTrack
