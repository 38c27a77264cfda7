#pragma once

#include <atomic>
#include <cstdint>

#include "cartela/CRefCounted.h"
#include "cartela/CTrackStorage.h"
#include "cartela/ILogTrack.h"
#include "cartela/ILogTrackEvent.h"
#include "cartela/IRelationEvent.h"
#include "cartela/IStorageMonitor.h"
#include "cartela/ListenerSet.h"

namespace Cartela::Map::MachingRelation
{
class CRelationship;
}

namespace Cartela::Map::LogTrack
{

class CLogTrackManager;

// One log track: its points, its description with the encoded polyline, its time offset
// and its page state. Its fields are guarded by the manager's state lock; operations
// marked "locked" expect the caller to hold it.
// The counted base comes first, so the object is freed at its own address.
class CLogTrack : public CRefCounted,
                  public ILogTrack,
                  public MachingRelation::IRelationEvent,
                  public IStorageMonitor
{
public:
    CLogTrack(CLogTrackManager& owner, const LogTrackInfo& info, int32_t timeOffset);

    // ILogTrack
    int32_t AddListener(ILogTrackEvent* listener) override;
    int32_t RemoveListener(ILogTrackEvent* listener) override;
    ILogTrackPointSet* GetPointSet() override;
    int32_t SetTimeOffset(int32_t offset) override;
    int32_t GetTimeOffset() override;
    int32_t GetId(int32_t* id) override;
    int32_t SetName(const std::wstring* name) override;
    int32_t GetInfo(LogTrackInfo* info) override;
    int32_t GetMarkers(std::vector<Marker::IMarker*>& markers) override;
    bool HasMarkers() override;

    // IRelationEvent: the first marker puts the track on the page and reports it matched.
    void OnMarkerLinked(int32_t count) override;
    void OnMarkerUnlinked(int32_t count) override;

    // IStorageMonitor
    void OnStorageChanged() override;

    int32_t Id() const { return m_id; }
    const ListenerSet<ILogTrackEvent>& Listeners() const { return m_listeners; }
    const CTrackStorage& Storage() const { return m_storage; }

    void BindRelation(MachingRelation::CRelationship* relation);
    // Leaves the relation's listeners; the relation itself is retired by the set.
    void DetachRelation();

    // Locked.
    bool PlaceOnPage();
    void SetSelection(const void* sender, bool select, bool scroll);
    bool IsOnPage() const { return m_onPage; }
    void SetOnPage(bool onPage) { m_onPage = onPage; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool ClaimRemoval();
    bool IsBeingRemoved() const { return m_removing; }

private:
    ~CLogTrack() override = default;

    void EncodeIfNeeded();
    void PostMatched(int32_t matched);

    CLogTrackManager& m_owner;
    const int32_t m_id;
    ListenerSet<ILogTrackEvent> m_listeners{ListenerSet<ILogTrackEvent>::Order::Ascending};
    CTrackStorage m_storage;
    int32_t m_timeOffset;
    LogTrackInfo m_info;
    std::atomic<MachingRelation::CRelationship*> m_relation{nullptr};
    bool m_onPage = false;
    bool m_visible = false;
    bool m_selected = false;
    bool m_removing = false;
};

} // namespace Cartela::Map::LogTrack
