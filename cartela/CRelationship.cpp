#include "cartela/CRelationship.h"

#include "cartela/CMarker.h"
#include "cartela/IInternalMarkerManager.h"

namespace Cartela::Map::MachingRelation
{

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;
}

CRelationship::CRelationship(int32_t trackId, Marker::IInternalMarkerManager* markerManager)
    : m_trackId(trackId), m_markerManager(markerManager)
{
}

bool CRelationship::LinkMarker(Marker::CMarker* marker, int32_t id)
{
    Lock lock(m_lock);
    if (m_retired)
        return false;
    if (marker == nullptr || id == -1)
        return true;
    if (!m_markers.emplace(id, marker).second)
        return true;
    const auto count = static_cast<int32_t>(m_markers.size());
    m_listeners.Fire([count](IRelationEvent* listener) { listener->OnMarkerLinked(count); });
    marker->AddListener(this);
    return true;
}

void CRelationship::UnlinkMarker(Marker::CMarker* marker, int32_t id)
{
    Lock lock(m_lock);
    if (marker == nullptr || id == -1 || m_markers.erase(id) == 0)
        return;
    const auto count = static_cast<int32_t>(m_markers.size());
    m_listeners.Fire([count](IRelationEvent* listener) { listener->OnMarkerUnlinked(count); });
    marker->RemoveListener(this);
    if (m_lastSelectedMarkerId == id)
        m_lastSelectedMarkerId = -1;
}

void CRelationship::AppendMarkers(std::vector<Marker::IMarker*>& markers)
{
    Lock lock(m_lock);
    for (const auto& entry : m_markers)
        markers.push_back(entry.second);
}

bool CRelationship::HasMarkers()
{
    Lock lock(m_lock);
    return !m_markers.empty();
}

int32_t CRelationship::GetLastSelectedMarkerId()
{
    Lock lock(m_lock);
    return m_lastSelectedMarkerId;
}

void CRelationship::Retire()
{
    Lock lock(m_lock);
    m_retired = true;
    for (const auto& entry : m_markers)
    {
        entry.second->RemoveListener(this);
        entry.second->DetachRelation(this);
    }
    m_markers.clear();
    m_listeners.Clear();
    m_lastSelectedMarkerId = -1;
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
    Lock lock(m_lock);
    m_lastSelectedMarkerId = event->selected != 0 ? event->markerId : -1;
}

void CRelationship::OnMatched(const void* /*sender*/, const LogTrackMatchEvent* /*event*/) {}

// A marker never stays selected on a deselected track.
void CRelationship::OnSelected(const void* /*sender*/, const LogTrackSelectEvent* event)
{
    if (event == nullptr || event->selected != 0)
        return;
    int32_t markerId = -1;
    {
        Lock lock(m_lock);
        markerId = m_lastSelectedMarkerId;
        m_lastSelectedMarkerId = -1;
    }
    if (markerId != -1 && m_markerManager != nullptr)
        m_markerManager->SetMarkerSelection(this, markerId, false, true);
}

void CRelationship::OnTimeOffsetChanged(const void* /*sender*/, int32_t /*oldOffset*/,
                                        int32_t /*newOffset*/)
{
}

} // namespace Cartela::Map::MachingRelation
