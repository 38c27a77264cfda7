#include "cartela/CMarkerManager.h"

#include <iterator>
#include <new>

#include "cartela/CEvent_MarkerMgrCreate.h"
#include "cartela/CRelationSet.h"
#include "cartela/CRelationship.h"
#include "cartela/IEventHandler.h"
#include "cartela/IInternalLogTrackManager.h"
#include "cartela/IInternalMapManager.h"
#include "cartela/MapResult.h"
#include "foundation/XpReportSwallowed.h"

namespace Cartela::Map::Marker
{

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;
}

CMarkerManager::CMarkerManager() = default;

CMarkerManager::~CMarkerManager()
{
    Clear();
}

void CMarkerManager::Clear()
{
    Lock lock(m_lock);
    m_selected.Reset();
    m_current.Reset();
    for (auto& [id, marker] : m_markers)
    {
        if (MachingRelation::CRelationship* relation = marker->GetRelation())
            relation->UnlinkMarker(marker.Get(), id);
        marker->SetRelation(nullptr);
    }
    m_markers.clear();
}

int32_t CMarkerManager::AddListener(IMarkerManagerEvent* listener)
{
    m_listeners.Add(listener);
    return kMapOk;
}

int32_t CMarkerManager::RemoveListener(IMarkerManagerEvent* listener)
{
    m_listeners.Remove(listener);
    return kMapOk;
}

void CMarkerManager::PostEvent(IFCommand* event)
{
    if (m_events != nullptr)
        m_events->Post(event, 0);
    else
        delete event;
}

CMarker* CMarkerManager::FindLocked(int32_t id) const
{
    return FindRegistered(m_markers, id);
}

bool CMarkerManager::ReserveIds(uint32_t count) const
{
    return m_counter + count <= kIdsPerKind;
}

int32_t CMarkerManager::NextId()
{
    return kIdKind | static_cast<int32_t>(m_counter++ & 0xFFFF);
}

int32_t CMarkerManager::CreateMarker(IMarker** out, MarkerCreateInfo* info,
                                     const GeoPosition* position, int32_t logTrackId)
{
    if (out == nullptr || info == nullptr || position == nullptr)
        return kMapNotFound;
    *out = nullptr;
    Lock lock(m_lock);
    // The first marker also makes the hidden current marker, which takes the next id.
    if (!ReserveIds(m_current ? 1 : 2))
        return kMapNotFound;
    CRefPtr<CMarker> marker;
    try
    {
        MarkerCreateInfo kept = *info;
        kept.id = NextId();
        marker = new CMarker(*this, kept, *position, false);
        m_markers.emplace(kept.id, marker);
        info->id = kept.id;
        EnsureCurrentMarker(*info, *position);
    }
    catch (...)
    {
        XpReportSwallowed("marker creation");
        if (marker)
            m_markers.erase(marker->Id());
        return kMapNotFound;
    }
    LinkToRelation(*marker, m_relations != nullptr ? m_relations->Find(logTrackId) : nullptr);
    *out = marker.Get();
    marker->PlaceOnPage(*position);
    PostEvent(CEvent_MarkerMgrCreate::Create(m_listeners, nullptr, marker));
    return kMapOk;
}

void CMarkerManager::EnsureCurrentMarker(const MarkerCreateInfo& info, const GeoPosition& position)
{
    if (m_current)
        return;
    MarkerCreateInfo copy = info;
    copy.id = NextId();
    m_current = new CMarker(*this, copy, position, true);
}

// A retired relation takes no markers: the marker then belongs to no track.
void CMarkerManager::LinkToRelation(CMarker& marker, MachingRelation::CRelationship* relation)
{
    MachingRelation::CRelationship* old = marker.GetRelation();
    if (relation == old)
        return;
    if (relation != nullptr && !relation->LinkMarker(&marker, marker.Id()))
        relation = nullptr;
    if (old != nullptr)
        old->UnlinkMarker(&marker, marker.Id());
    marker.SetRelation(relation);
}

bool CMarkerManager::LowestUnclaimedId(int32_t* id)
{
    Lock lock(m_lock);
    return LowestUnclaimedIdIn(m_markers, id);
}

int32_t CMarkerManager::RemoveAllMarkers()
{
    int32_t id = 0;
    while (LowestUnclaimedId(&id))
        RemoveMarkerById(id);
    return kMapOk;
}

int32_t CMarkerManager::RemoveMarker(IMarker* marker)
{
    if (marker == nullptr)
        return kMapNotFound;
    int32_t id = -1;
    marker->GetId(&id);
    RemoveMarkerById(id);
    return kMapOk;
}

CRefPtr<CMarker> CMarkerManager::ClaimForRemoval(int32_t id)
{
    Lock lock(m_lock);
    return ClaimRegistered(m_markers, id, &m_selected);
}

// Takes the claimed marker off the page, out of its relation and out of the map; true
// when no marker is left.
bool CMarkerManager::EraseRemoved(const CRefPtr<CMarker>& marker)
{
    Lock lock(m_lock);
    const int32_t id = marker->Id();
    m_page->RemoveMarker(marker.Get(), id, false);
    marker->SetOnPage(false);
    LinkToRelation(*marker, nullptr);
    m_markers.erase(id);
    if (id == m_shownMarkerId && m_current)
        m_page->ShowMarker(m_current.Get(), false);
    return m_markers.empty();
}

int32_t CMarkerManager::RemoveMarkerById(int32_t id)
{
    // The marker stays alive through the listeners' calls and any events still queued
    // about it; the listeners are called outside the state lock.
    CRefPtr<CMarker> marker = ClaimForRemoval(id);
    if (!marker)
        return kMapNotFound;
    m_listeners.Fire([&marker](IMarkerManagerEvent* listener)
                     { listener->OnMarkerRemoved(nullptr, marker.Get()); });
    if (!EraseRemoved(marker))
        return kMapOk;
    m_listeners.Fire([](IMarkerManagerEvent* listener) { listener->OnAllMarkersRemoved(nullptr); });
    Lock lock(m_lock);
    if (m_current)
        m_page->ShowMarker(m_current.Get(), false);
    return kMapOk;
}

int32_t CMarkerManager::SelectMarker(int32_t id, bool scroll)
{
    SetMarkerSelection(nullptr, id, true, scroll);
    return kMapOk;
}

int32_t CMarkerManager::GetCount(int32_t* count)
{
    if (count == nullptr)
        return kMapNotFound;
    Lock lock(m_lock);
    *count = static_cast<int32_t>(m_markers.size());
    return kMapOk;
}

int32_t CMarkerManager::GetAt(uint32_t index, IMarker** out)
{
    if (out == nullptr)
        return kMapNotFound;
    Lock lock(m_lock);
    if (index >= m_markers.size())
        return kMapNotFound;
    *out = std::next(m_markers.begin(), index)->second.Get();
    return kMapOk;
}

int32_t CMarkerManager::Find(int32_t id, IMarker** out)
{
    if (out == nullptr)
        return kMapNotFound;
    Lock lock(m_lock);
    *out = FindLocked(id);
    return *out != nullptr ? kMapOk : kMapNotFound;
}

int32_t CMarkerManager::SetLogTrack(int32_t markerId, int32_t logTrackId)
{
    Lock lock(m_lock);
    CMarker* marker = FindLocked(markerId);
    if (marker == nullptr)
        return kMapFail;
    MachingRelation::CRelationship* relation =
        m_relations != nullptr ? m_relations->Find(logTrackId) : nullptr;
    if (relation == marker->GetRelation())
        return kMapOk;
    LinkToRelation(*marker, relation);
    // A selected marker brings its new track into the selection.
    if (m_selected == marker)
        SetMarkerSelection(nullptr, markerId, true, false);
    return kMapOk;
}

int32_t CMarkerManager::SetMarkerTimes(double time)
{
    Lock lock(m_lock);
    for (auto& entry : m_markers)
        entry.second->SetFileTime(time);
    return kMapOk;
}

int32_t CMarkerManager::ShowCurrentMarker(int32_t markerId, bool show)
{
    Lock lock(m_lock);
    if (!m_current)
        return kMapNotFound;
    m_page->RemoveMarker(m_current.Get(), m_current->Id(), true);
    if (!show)
        return kMapOk;
    CMarker* marker = FindLocked(markerId);
    if (marker == nullptr)
        return kMapNotFound;
    GeoPosition position;
    marker->GetPosition(&position);
    m_current->SetFilePosition(position);
    m_page->AddMarker(m_current.Get(), 1, true);
    if (m_page->IsOutsideScope(&position, &position))
        m_page->AdjustScope(0, &position, &position);
    m_shownMarkerId = markerId;
    return kMapOk;
}

int32_t CMarkerManager::SetScope(const GeoPosition* northWest, const GeoPosition* southEast)
{
    if (northWest == nullptr || southEast == nullptr)
        return kMapNotFound;
    m_page->SetScope(northWest, southEast);
    return kMapOk;
}

int32_t CMarkerManager::RefreshMarker(int32_t id, int32_t /*ignored*/)
{
    Lock lock(m_lock);
    CMarker* marker = FindLocked(id);
    if (marker == nullptr)
        return kMapFail;
    marker->PlaceOnPage(marker->AssignedPosition());
    return kMapOk;
}

// A marker placed before the page had loaded was left off it; markers placed since (the
// page counts as loaded before this runs) are on it. Under the lock, so no marker is
// created between the two.
void CMarkerManager::PlaceWaitingMarkers()
{
    Lock lock(m_lock);
    for (auto& entry : m_markers)
    {
        if (!entry.second->IsOnPage())
            entry.second->PlaceOnPage(entry.second->AssignedPosition());
    }
}

void CMarkerManager::MoveMarker(const void* sender, int32_t id, const GeoPosition* position)
{
    if (position == nullptr)
        return;
    Lock lock(m_lock);
    if (CMarker* marker = FindLocked(id))
        marker->MoveTo(sender, *position);
}

void CMarkerManager::RevertMarkerPosition(const void* sender, int32_t id, int32_t source)
{
    Lock lock(m_lock);
    if (CMarker* marker = FindLocked(id))
        marker->Revert(sender, source);
}

void CMarkerManager::SetMarkerSelection(const void* sender, int32_t id, bool select, bool scroll)
{
    Lock lock(m_lock);
    CMarker* marker = FindLocked(id);
    if (!select)
    {
        if (marker != nullptr)
            marker->NotifySelect(sender, false, false);
        return;
    }
    MachingRelation::CRelationship* relation = marker != nullptr ? marker->GetRelation() : nullptr;
    const int32_t trackId = relation != nullptr ? relation->GetTrackId() : -1;
    // The marker's track becomes the selected track first (none deselects it).
    if (m_tracks != nullptr)
        m_tracks->SetLogTrackSelection(this, trackId, true, false);
    if (m_selected != marker)
    {
        if (m_selected)
            m_selected->NotifySelect(sender, false, false);
        m_selected = marker;
    }
    if (m_selected)
        m_selected->NotifySelect(sender, true, scroll);
}

} // namespace Cartela::Map::Marker
