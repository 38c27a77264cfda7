#include "cartela/CRelationship.h"

#include "cartela/CMarker.h"
#include "cartela/CRefPtr.h"
#include "cartela/IInternalMarkerManager.h"

namespace Cartela::Map::MachingRelation
{

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;
}

CRelationship::CRelationship(int32_t trackId, Marker::IInternalMarkerManager* markerManager)
    : trackId_(trackId), markerManager_(markerManager)
{
}

bool CRelationship::LinkMarker(Marker::CMarker* marker, int32_t id)
{
    Lock lock(lock_);
    if (retired_)
        return false;
    if (marker == nullptr || id == -1)
        return true;
    if (!markers_.emplace(id, marker).second)
        return true;
    const auto count = static_cast<int32_t>(markers_.size());
    listeners_.Fire([count](IRelationEvent* listener) { listener->OnMarkerLinked(count); });
    marker->AddListener(this);
    return true;
}

void CRelationship::UnlinkMarker(Marker::CMarker* marker, int32_t id)
{
    {
        Lock lock(lock_);
        if (marker == nullptr || id == -1 || markers_.erase(id) == 0)
            return;
        const auto count = static_cast<int32_t>(markers_.size());
        listeners_.Fire([count](IRelationEvent* listener) { listener->OnMarkerUnlinked(count); });
        if (lastSelectedMarkerId_ == id)
            lastSelectedMarkerId_ = -1;
    }
    // Outside the lock: leaving the marker waits for a call of this relation that the
    // event thread may be making, and that call takes the lock.
    marker->RemoveListener(this);
}

void CRelationship::AppendMarkers(std::vector<Marker::IMarker*>& markers)
{
    Lock lock(lock_);
    for (const auto& entry : markers_)
        markers.push_back(entry.second);
}

bool CRelationship::HasMarkers()
{
    Lock lock(lock_);
    return !markers_.empty();
}

int32_t CRelationship::GetLastSelectedMarkerId()
{
    Lock lock(lock_);
    return lastSelectedMarkerId_;
}

void CRelationship::Retire()
{
    // Held while the lock is let go: a marker removed meanwhile must not go with it.
    std::vector<CRefPtr<Marker::CMarker>> markers;
    {
        Lock lock(lock_);
        retired_ = true;
        for (const auto& entry : markers_)
            markers.emplace_back(entry.second);
        markers_.clear();
        lastSelectedMarkerId_ = -1;
    }
    // Outside the lock, as in UnlinkMarker.
    for (const CRefPtr<Marker::CMarker>& marker : markers)
    {
        marker->RemoveListener(this);
        marker->DetachRelation(this);
    }
    listeners_.Clear();
}

void CRelationship::OnPositionChanged(const void* /*sender*/, const MarkerPositionEvent* /*event*/)
{
}

// The payload carries the marker's id, so the marker (and the marker manager's lock,
// which ranks before this relation's) need not be asked.
void CRelationship::OnSelected(const void* /*sender*/, const MarkerSelectEvent* event)
{
    if (event == nullptr)
        return;
    Lock lock(lock_);
    lastSelectedMarkerId_ = event->selected != 0 ? event->markerId : -1;
}

void CRelationship::OnMatched(const void* /*sender*/, const LogTrackMatchEvent* /*event*/) {}

// A marker never stays selected on a deselected track.
void CRelationship::OnSelected(const void* /*sender*/, const LogTrackSelectEvent* event)
{
    if (event == nullptr || event->selected != 0)
        return;
    int32_t markerId = -1;
    {
        Lock lock(lock_);
        markerId = lastSelectedMarkerId_;
        lastSelectedMarkerId_ = -1;
    }
    if (markerId != -1 && markerManager_ != nullptr)
        markerManager_->SetMarkerSelection(this, markerId, false, true);
}

void CRelationship::OnTimeOffsetChanged(const void* /*sender*/, int32_t /*oldOffset*/,
                                        int32_t /*newOffset*/)
{
}

} // namespace Cartela::Map::MachingRelation
