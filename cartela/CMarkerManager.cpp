/*
 * Creates, finds, selects and removes markers, holding them by counted reference in an id map.
 * Creation registers a marker, links it to its track's relation, places it on the page and queues
 * an event. Removal claims the marker under the lock, tells the listeners outside it, then takes
 * the lock again to undo page, relation and map. SetMarkerSelection serves both the main program
 * and the page. One extra marker, made with the first, stays outside the map and can be shown at
 * another marker's position. The page manager must be wired before markers are used; the other
 * collaborators are checked for null.
 */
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
    Lock lock(lock_);
    selected_.Reset();
    current_.Reset();
    for (auto& [id, marker] : markers_)
    {
        // The relation keeps a plain pointer to the marker, so it must forget the marker before
        // the map drops its reference. The relations must therefore still exist when this runs,
        // also from the destructor.
        if (MachingRelation::CRelationship* relation = marker->GetRelation())
            relation->UnlinkMarker(marker.Get(), id);
        marker->SetRelation(nullptr);
    }
    markers_.clear();
}

int32_t CMarkerManager::AddListener(IMarkerManagerEvent* listener)
{
    listeners_.Add(listener);
    return kMapOk;
}

int32_t CMarkerManager::RemoveListener(IMarkerManagerEvent* listener)
{
    listeners_.Remove(listener);
    return kMapOk;
}

// Takes ownership of the event: without a handler to pass it to, it is deleted here.
void CMarkerManager::PostEvent(IFCommand* event)
{
    if (events_ != nullptr)
        events_->Post(event, 0);
    else
        delete event;
}

CMarker* CMarkerManager::FindLocked(int32_t id) const
{
    return FindRegistered(markers_, id);
}

bool CMarkerManager::ReserveIds(uint32_t count) const
{
    // Only checks and takes nothing; NextId does the counting, so both must run under one hold of
    // the lock. With counter_ at 65535 one more id fits (65536 <= 65536), but two do not.
    return counter_ + count <= kIdsPerKind;
}

int32_t CMarkerManager::NextId()
{
    // The kind bit sits above the 16 counter bits: counter 0 gives 65536, counter 1 gives 65537.
    // ReserveIds stops the counter before the mask could wrap it round to ids already used.
    return kIdKind | static_cast<int32_t>(counter_++ & 0xFFFF);
}

int32_t CMarkerManager::CreateMarker(IMarker** out, MarkerCreateInfo* info,
                                     const GeoPosition* position, int32_t logTrackId)
{
    if (out == nullptr || info == nullptr || position == nullptr)
        return kMapNotFound;
    *out = nullptr;
    Lock lock(lock_);
    // The first marker also makes the hidden current marker, which takes the next id.
    if (!ReserveIds(current_ ? 1 : 2))
        return kMapIdsUsedUp;
    // Declared outside the try block so that the handlers can take a half-registered marker out of
    // the map again.
    CRefPtr<CMarker> marker;
    try
    {
        // Works on a copy, so the caller's info receives an id only once both markers exist. Ids
        // taken by a failed attempt are not given back.
        MarkerCreateInfo kept = *info;
        kept.id = NextId();
        marker = new CMarker(*this, kept, *position, false);
        markers_.emplace(kept.id, marker);
        EnsureCurrentMarker(kept, *position);
        info->id = kept.id;
    }
    catch (const std::bad_alloc&)
    {
        if (marker)
            markers_.erase(marker->Id());
        return kMapOutOfMemory;
    }
    catch (...)
    {
        XpReportSwallowed("marker creation");
        if (marker)
            markers_.erase(marker->Id());
        return kMapFail;
    }
    LinkToRelation(*marker, relations_ != nullptr ? relations_->Find(logTrackId) : nullptr);
    *out = marker.Get();
    // Only now, past the last failure return, does the marker reach the page and the event queue.
    marker->PlaceOnPage(*position);
    PostEvent(CEvent_MarkerMgrCreate::Create(listeners_, nullptr, marker));
    return kMapOk;
}

void CMarkerManager::EnsureCurrentMarker(const MarkerCreateInfo& info, const GeoPosition& position)
{
    if (current_)
        return;
    MarkerCreateInfo copy = info;
    copy.id = NextId();
    // Not entered in markers_, so counting, lookup by id and RemoveAllMarkers pass it by.
    current_ = new CMarker(*this, copy, position, true);
}

// A retired relation takes no markers: the marker then belongs to no track.
void CMarkerManager::LinkToRelation(CMarker& marker, MachingRelation::CRelationship* relation)
{
    MachingRelation::CRelationship* old = marker.GetRelation();
    // Needed for more than speed: linking again to the same relation changes nothing, and the
    // unlink below would then remove the only link.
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
    Lock lock(lock_);
    return LowestUnclaimedIdIn(markers_, id);
}

int32_t CMarkerManager::RemoveAllMarkers()
{
    int32_t id = 0;
    // The lock is let go between rounds so that listeners run without it. If another thread claims
    // the id first, the failed removal is ignored and the next round looks again.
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
    // Goes by id, and the result is dropped: a marker that is no longer registered still gives
    // kMapOk.
    RemoveMarkerById(id);
    return kMapOk;
}

CRefPtr<CMarker> CMarkerManager::ClaimForRemoval(int32_t id)
{
    Lock lock(lock_);
    return ClaimRegistered(markers_, id, &selected_);
}

// Takes the claimed marker off the page, out of its relation and out of the map; true
// when no marker is left.
bool CMarkerManager::EraseRemoved(const CRefPtr<CMarker>& marker)
{
    Lock lock(lock_);
    const int32_t id = marker->Id();
    page_->RemoveMarker(marker.Get(), id, false);
    marker->SetOnPage(false);
    LinkToRelation(*marker, nullptr);
    // The caller's reference keeps the marker alive after the map lets go of its own.
    markers_.erase(id);
    // The current marker was standing at the removed marker's position, so it is hidden along with
    // it.
    if (id == shownMarkerId_ && current_)
        page_->ShowMarker(current_.Get(), false);
    return markers_.empty();
}

int32_t CMarkerManager::RemoveMarkerById(int32_t id)
{
    // The marker stays alive through the listeners' calls and any events still queued
    // about it; the listeners are called outside the state lock.
    CRefPtr<CMarker> marker = ClaimForRemoval(id);
    if (!marker)
        return kMapNotFound;
    // Listeners hear of the removal before EraseRemoved takes the marker off the page and out of
    // its relation.
    listeners_.Fire([&marker](IMarkerManagerEvent* listener)
                    { listener->OnMarkerRemoved(nullptr, marker.Get()); });
    if (!EraseRemoved(marker))
        return kMapOk;
    listeners_.Fire([](IMarkerManagerEvent* listener) { listener->OnAllMarkersRemoved(nullptr); });
    Lock lock(lock_);
    if (current_)
        page_->ShowMarker(current_.Get(), false);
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
    Lock lock(lock_);
    *count = static_cast<int32_t>(markers_.size());
    return kMapOk;
}

int32_t CMarkerManager::GetAt(uint32_t index, IMarker** out)
{
    if (out == nullptr)
        return kMapNotFound;
    Lock lock(lock_);
    // Valid indexes run from 0 to the count less one, and they shift when markers are removed. The
    // pointer handed out carries no reference of its own.
    if (index >= markers_.size())
        return kMapNotFound;
    *out = std::next(markers_.begin(), index)->second.Get();
    return kMapOk;
}

int32_t CMarkerManager::Find(int32_t id, IMarker** out)
{
    if (out == nullptr)
        return kMapNotFound;
    Lock lock(lock_);
    *out = FindLocked(id);
    return *out != nullptr ? kMapOk : kMapNotFound;
}

int32_t CMarkerManager::SetLogTrack(int32_t markerId, int32_t logTrackId)
{
    Lock lock(lock_);
    CMarker* marker = FindLocked(markerId);
    if (marker == nullptr)
        return kMapFail;
    // An unknown track gives null, which unlinks the marker from its present track.
    MachingRelation::CRelationship* relation =
        relations_ != nullptr ? relations_->Find(logTrackId) : nullptr;
    if (relation == marker->GetRelation())
        return kMapOk;
    LinkToRelation(*marker, relation);
    // A selected marker brings its new track into the selection.
    if (selected_ == marker)
        SetMarkerSelection(nullptr, markerId, true, false);
    return kMapOk;
}

int32_t CMarkerManager::SetMarkerTimes(double time)
{
    Lock lock(lock_);
    for (auto& entry : markers_)
        entry.second->SetFileTime(time);
    return kMapOk;
}

int32_t CMarkerManager::ShowCurrentMarker(int32_t markerId, bool show)
{
    Lock lock(lock_);
    if (!current_)
        return kMapNotFound;
    // Taken off first in every case, so showing it again does not add it twice. When hiding,
    // markerId is not looked at.
    page_->RemoveMarker(current_.Get(), current_->Id(), true);
    if (!show)
        return kMapOk;
    CMarker* marker = FindLocked(markerId);
    if (marker == nullptr)
        return kMapNotFound;
    GeoPosition position;
    marker->GetPosition(&position);
    current_->SetFilePosition(position);
    page_->AddMarker(current_.Get(), 1, true);
    // The scope is adjusted only if the position lies outside it; a single point serves as both
    // ends of the area.
    if (page_->IsOutsideScope(&position, &position))
        page_->AdjustScope(0, &position, &position);
    shownMarkerId_ = markerId;
    return kMapOk;
}

int32_t CMarkerManager::SetScope(const GeoPosition* northWest, const GeoPosition* southEast)
{
    if (northWest == nullptr || southEast == nullptr)
        return kMapNotFound;
    page_->SetScope(northWest, southEast);
    return kMapOk;
}

int32_t CMarkerManager::RefreshMarker(int32_t id, int32_t /*ignored*/)
{
    Lock lock(lock_);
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
    Lock lock(lock_);
    for (auto& entry : markers_)
    {
        if (!entry.second->IsOnPage())
            entry.second->PlaceOnPage(entry.second->AssignedPosition());
    }
}

void CMarkerManager::MoveMarker(const void* sender, int32_t id, const GeoPosition* position)
{
    if (position == nullptr)
        return;
    Lock lock(lock_);
    // An id without a marker is ignored, as the marker may have been removed before the request
    // got here.
    if (CMarker* marker = FindLocked(id))
        marker->MoveTo(sender, *position);
}

void CMarkerManager::RevertMarkerPosition(const void* sender, int32_t id, int32_t source)
{
    Lock lock(lock_);
    if (CMarker* marker = FindLocked(id))
        marker->Revert(sender, source);
}

void CMarkerManager::SetMarkerSelection(const void* sender, int32_t id, bool select, bool scroll)
{
    Lock lock(lock_);
    CMarker* marker = FindLocked(id);
    if (!select)
    {
        if (marker != nullptr)
            marker->NotifySelect(sender, false, false);
        return;
    }
    // Selecting an unknown id clears the selection: with -1, which is never handed out, the track
    // id is -1 too, the old marker is deselected and selected_ becomes empty.
    MachingRelation::CRelationship* relation = marker != nullptr ? marker->GetRelation() : nullptr;
    const int32_t trackId = relation != nullptr ? relation->GetTrackId() : -1;
    // The marker's track becomes the selected track first (none deselects it).
    if (tracks_ != nullptr)
        tracks_->SetLogTrackSelection(this, trackId, true, false);
    if (selected_ != marker)
    {
        // The old marker is told before the new one. When both belong to one track, its relation
        // stores -1 on a deselect, so the reverse order would lose the new marker's id.
        if (selected_)
            selected_->NotifySelect(sender, false, false);
        selected_ = marker;
    }
    if (selected_)
        selected_->NotifySelect(sender, true, scroll);
}

} // namespace Cartela::Map::Marker
