#pragma once

#include <atomic>
#include <cstdint>

#include "cartela/CRefCounted.h"
#include "cartela/IMarker.h"
#include "cartela/IMarkerEvent.h"
#include "cartela/ListenerSet.h"

namespace Cartela::Map::MachingRelation
{
class CRelationship;
}

namespace Cartela::Map::Marker
{

class CMarkerManager;

// One marker: its description, its three positions, its status and its page state. Its
// fields are guarded by the manager's state lock; the operations below marked "locked"
// expect the caller to hold it.
// The counted base comes first, so the object is freed at its own address.
class CMarker : public CRefCounted, public IMarker
{
public:
    CMarker(CMarkerManager& owner, const MarkerCreateInfo& info, const GeoPosition& position,
            bool isCurrent);

    // IMarker
    int32_t AddListener(IMarkerEvent* listener) override;
    int32_t RemoveListener(IMarkerEvent* listener) override;
    int32_t GetId(int32_t* id) override;
    int32_t GetStatus(int32_t* status, bool previous) override;
    int32_t SetStatus(int32_t status) override;
    int32_t GetPosition(GeoPosition* position) override;
    int32_t GetLastPosition(GeoPosition* position) override;
    int32_t GetAssignedPosition(GeoPosition* position) override;
    int32_t SetPosition(const GeoPosition* position) override;
    int32_t GetInfo(MarkerCreateInfo* info) override;
    int32_t RevertPosition(int32_t source) override;
    int32_t CommitPosition() override;

    int32_t Id() const { return id_; }
    bool IsCurrent() const { return isCurrent_; }
    const ListenerSet<IMarkerEvent>& Listeners() const { return listeners_; }

    // Locked: the page rules of the marker.
    void PlaceOnPage(const GeoPosition& position);
    void MoveTo(const void* sender, const GeoPosition& position);
    int32_t Revert(const void* sender, int32_t source);
    void NotifySelect(const void* sender, bool select, bool scroll);
    void SetFilePosition(const GeoPosition& position);
    void SetFileTime(double time);
    GeoPosition AssignedPosition() const { return assignedPosition_; }
    bool IsOnPage() const { return onPage_; }
    void SetOnPage(bool onPage) { onPage_ = onPage; }
    // Locked: claims the marker for one remover, so two threads never both remove it.
    bool ClaimRemoval();
    bool IsBeingRemoved() const { return removing_; }

    // The relation is read without the state lock by the relation that retires, so it
    // is atomic; Detach clears it only when it still names that relation.
    MachingRelation::CRelationship* GetRelation() const { return relation_.load(); }
    void SetRelation(MachingRelation::CRelationship* relation) { relation_.store(relation); }
    void DetachRelation(MachingRelation::CRelationship* relation);

private:
    ~CMarker() override = default;

    bool HasNoPosition() const;
    void PostPositionChanged(const void* sender, const MarkerPositionEvent& payload);

    CMarkerManager& owner_;
    const int32_t id_;
    const bool isCurrent_;
    std::atomic<MachingRelation::CRelationship*> relation_{nullptr};
    ListenerSet<IMarkerEvent> listeners_{ListenerSet<IMarkerEvent>::Order::Ascending};
    bool onPage_ = false;
    bool removing_ = false;
    int32_t previousStatus_;
    bool selected_ = false;
    MarkerCreateInfo info_;
    GeoPosition assignedPosition_;
    GeoPosition lastPosition_;
};

} // namespace Cartela::Map::Marker
