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

    int32_t Id() const { return id_; }
    const ListenerSet<ILogTrackEvent>& Listeners() const { return listeners_; }
    const CTrackStorage& Storage() const { return storage_; }

    void BindRelation(MachingRelation::CRelationship* relation);
    // Leaves the relation's listeners; the relation itself is retired by the set.
    void DetachRelation();

    // Locked.
    bool PlaceOnPage();
    void SetSelection(const void* sender, bool select, bool scroll);
    bool IsOnPage() const { return onPage_; }
    void SetOnPage(bool onPage) { onPage_ = onPage; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool ClaimRemoval();
    bool IsBeingRemoved() const { return removing_; }

private:
    ~CLogTrack() override = default;

    void EncodeIfNeeded();
    void PostMatched(int32_t matched);

    CLogTrackManager& owner_;
    const int32_t id_;
    ListenerSet<ILogTrackEvent> listeners_{ListenerSet<ILogTrackEvent>::Order::Ascending};
    CTrackStorage storage_;
    int32_t timeOffset_;
    LogTrackInfo info_;
    std::atomic<MachingRelation::CRelationship*> relation_{nullptr};
    bool onPage_ = false;
    bool visible_ = false;
    bool selected_ = false;
    bool removing_ = false;
};

} // namespace Cartela::Map::LogTrack
