#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "cartela/ILogTrackEvent.h"
#include "cartela/IMarkerEvent.h"
#include "cartela/IRelationEvent.h"
#include "cartela/ListenerSet.h"

namespace Cartela::Map::Marker
{
class CMarker;
class IMarker;
class IInternalMarkerManager;
} // namespace Cartela::Map::Marker

namespace Cartela::Map::MachingRelation
{

// Ties one log track to the markers matched against it: gives the track its marker count,
// remembers which of its markers is selected and deselects it when the track is.
//
// Lock order: a relation's lock is taken after the marker manager's and before the
// log-track manager's; callbacks into the marker manager run outside it.
class CRelationship : public Marker::IMarkerEvent, public LogTrack::ILogTrackEvent
{
public:
    CRelationship(int32_t trackId, Marker::IInternalMarkerManager* markerManager);
    ~CRelationship() override = default;

    int32_t GetTrackId() const { return trackId_; }

    // False only for a retired relation, which takes no markers any more; null markers,
    // id -1 and ids already linked are left alone.
    bool LinkMarker(Marker::CMarker* marker, int32_t id);
    void UnlinkMarker(Marker::CMarker* marker, int32_t id);

    void AppendMarkers(std::vector<Marker::IMarker*>& markers);
    bool HasMarkers();
    int32_t GetLastSelectedMarkerId();

    void AddListener(IRelationEvent* listener) { listeners_.Add(listener); }
    void RemoveListener(IRelationEvent* listener) { listeners_.Remove(listener); }

    // The track is gone: every marker leaves the relation and keeps no relation. The
    // object itself stays until the relation set goes, since events already queued may
    // still call it as a listener.
    void Retire();

    // IMarkerEvent
    void OnPositionChanged(const void* sender, const MarkerPositionEvent* event) override;
    void OnSelected(const void* sender, const MarkerSelectEvent* event) override;
    // ILogTrackEvent
    void OnMatched(const void* sender, const LogTrackMatchEvent* event) override;
    void OnSelected(const void* sender, const LogTrackSelectEvent* event) override;
    void OnTimeOffsetChanged(const void* sender, int32_t oldOffset, int32_t newOffset) override;

private:
    const int32_t trackId_;
    Marker::IInternalMarkerManager* const markerManager_;
    std::recursive_mutex lock_;
    std::map<int32_t, Marker::CMarker*> markers_;
    ListenerSet<IRelationEvent> listeners_;
    int32_t lastSelectedMarkerId_ = -1;
    bool retired_ = false;
};

} // namespace Cartela::Map::MachingRelation
