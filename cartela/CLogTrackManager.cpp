/*
 * Creates, finds, shows, selects and removes log tracks, held by id in a map of counted
 * references. Creation hands out an id, ties the track to its marker relation and queues an event;
 * removal claims the track first, tells listeners, and only then drops the map entry and the
 * relation. Showing tracks also gathers their corners into a box, which can be used at once to
 * adjust the map's scope or later by FitScopeToTracks. The state lock is let go before listeners
 * hear of a removal and before relations are asked for markers, because relation locks rank ahead
 * of it.
 */
#include "cartela/CLogTrackManager.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "cartela/CEvent_LogTrackMgrCreate.h"
#include "cartela/CRelationSet.h"
#include "cartela/IEventHandler.h"
#include "cartela/IInternalMapManager.h"
#include "cartela/MapResult.h"
#include "foundation/XpReportSwallowed.h"

namespace Cartela::Map::LogTrack
{

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;
}

CLogTrackManager::CLogTrackManager() = default;

CLogTrackManager::~CLogTrackManager()
{
    Clear();
}

void CLogTrackManager::Clear()
{
    Lock lock(lock_);
    selected_.Reset();
    // The tracks leave their relations' listeners while they are still alive, so that no relation
    // is left with a pointer to a freed track.
    for (auto& entry : tracks_)
        entry.second->DetachRelation();
    tracks_.clear();
}

// Which tracks are shown is the program's choice once the page is there; this only
// makes up for the placing that a marker link asked for before it. A link holds its
// relation's lock while it takes this manager's, so the relations are asked outside it.
void CLogTrackManager::PlaceWaitingTracks()
{
    std::vector<CRefPtr<CLogTrack>> tracks;
    {
        Lock lock(lock_);
        for (const auto& entry : tracks_)
            tracks.push_back(entry.second);
    }
    for (const CRefPtr<CLogTrack>& track : tracks)
    {
        if (!track->HasMarkers())
            continue;
        Lock lock(lock_);
        // Removed meanwhile: it must not come back on the page.
        if (FindLocked(track->Id()) == track.Get() && !track->IsOnPage())
            track->PlaceOnPage();
    }
}

int32_t CLogTrackManager::AddListener(ILogTrackManagerEvent* listener)
{
    listeners_.Add(listener);
    return kMapOk;
}

int32_t CLogTrackManager::RemoveListener(ILogTrackManagerEvent* listener)
{
    listeners_.Remove(listener);
    return kMapOk;
}

void CLogTrackManager::PostEvent(IFCommand* event)
{
    // The event belongs to this call: the handler takes it over, or it is deleted here when none
    // is set.
    if (events_ != nullptr)
        events_->Post(event, 0);
    else
        delete event;
}

CLogTrack* CLogTrackManager::FindLocked(int32_t id) const
{
    return FindRegistered(tracks_, id);
}

int32_t CLogTrackManager::CreateLogTrack(ILogTrack** out, void* reserved, int32_t timeOffset,
                                         const std::wstring* name)
{
    if (out == nullptr || reserved == nullptr)
        return kMapNotFound;
    *out = nullptr;
    CRefPtr<CLogTrack> track;
    try
    {
        LogTrackInfo info;
        if (name != nullptr)
            info.name = *name;
        Lock lock(lock_);
        // The counter only grows and ids are not reused, so after 65536 tracks creation fails for
        // the rest of this manager's life, however many were removed.
        if (counter_ >= kIdsPerKind)
            return kMapNotFound;
        // With kIdKind at 0x20000 the first track gets 0x20000, the second 0x20001 and the last
        // possible one 0x2FFFF.
        info.id = kIdKind | static_cast<int32_t>(counter_ & 0xFFFF);
        track = new CLogTrack(*this, info, timeOffset);
        tracks_.emplace(info.id, track);
        // Counting up last means that an exception in the lines above uses up no id.
        ++counter_;
    }
    catch (const std::bad_alloc&)
    {
        return kMapOutOfMemory;
    }
    catch (...)
    {
        XpReportSwallowed("log track creation");
        return kMapFail;
    }
    // Done after the state lock is released: a link takes the relation's lock first and this one
    // second, and the opposite order could deadlock.
    if (relations_ != nullptr)
        track->BindRelation(relations_->GetOrCreate(track->Id()));
    *out = track.Get();
    PostEvent(CEvent_LogTrackMgrCreate::Create(listeners_, nullptr, track));
    return kMapOk;
}

bool CLogTrackManager::LowestUnclaimedId(int32_t* id)
{
    Lock lock(lock_);
    return LowestUnclaimedIdIn(tracks_, id);
}

int32_t CLogTrackManager::RemoveAllLogTracks()
{
    int32_t id = 0;
    // The lowest id is looked up afresh each time, as a removal erases from the map and calls
    // listeners while the lock is free.
    while (LowestUnclaimedId(&id))
        RemoveLogTrackById(id);
    return kMapOk;
}

int32_t CLogTrackManager::RemoveLogTrack(ILogTrack* track)
{
    if (track == nullptr)
        return kMapNotFound;
    int32_t id = -1;
    track->GetId(&id);
    RemoveLogTrackById(id);
    return kMapOk;
}

CRefPtr<CLogTrack> CLogTrackManager::ClaimForRemoval(int32_t id)
{
    Lock lock(lock_);
    return ClaimRegistered(tracks_, id, &selected_);
}

int32_t CLogTrackManager::RemoveLogTrackById(int32_t id)
{
    // The track stays alive through the listeners' calls and any events still queued
    // about it; the listeners are called outside the state lock.
    CRefPtr<CLogTrack> track = ClaimForRemoval(id);
    if (!track)
        return kMapNotFound;
    listeners_.Fire([&track](ILogTrackManagerEvent* listener)
                    { listener->OnLogTrackRemoved(nullptr, track.Get()); });
    {
        Lock lock(lock_);
        tracks_.erase(id);
    }
    // The track must leave the relation's listeners while the relation still exists, hence before
    // Remove.
    track->DetachRelation();
    // Its markers stay, belonging to no track.
    if (relations_ != nullptr)
        relations_->Remove(id);
    return kMapOk;
}

int32_t CLogTrackManager::SelectLogTrack(int32_t id)
{
    SetLogTrackSelection(nullptr, id, true, true);
    return kMapOk;
}

int32_t CLogTrackManager::ShowLogTracks(const std::vector<int32_t>& ids, bool show,
                                        bool adjustScope)
{
    // showLock_ comes first and the state lock second; FitScopeToTracks needs only showLock_ to
    // read a whole box.
    std::lock_guard<std::mutex> showLock(showLock_);
    Lock lock(lock_);
    if (!page_->IsPageLoaded())
        return kMapFail;
    return show ? ShowTracksLocked(ids, adjustScope) : HideTracksLocked(ids);
}

int32_t CLogTrackManager::ShowTracksLocked(const std::vector<int32_t>& ids, bool adjustScope)
{
    for (size_t i = 0; i < ids.size(); ++i)
    {
        CLogTrack* track = FindLocked(ids[i]);
        if (track == nullptr)
            continue;
        // A track without points has no corners: it would stretch the box to the
        // invalid position.
        if (!track->Storage().IsEmpty())
        {
            GeoPosition northWest;
            GeoPosition southEast;
            track->Storage().GetCorners(&northWest, &southEast);
            if (i == 0)
            {
                boxNorthWest_ = northWest;
                boxSouthEast_ = southEast;
            }
            WidenBox(northWest, southEast);
        }
        // A track the page already has is only made visible. One it lacks is added, and its flags
        // change only if the page accepts it, so that a failed add can be tried again.
        if (track->IsOnPage())
        {
            if (!track->IsVisible())
            {
                page_->ShowLogTrack(track, true);
                track->SetVisible(true);
            }
        }
        else if (page_->AddLogTrack(track, 1) == kMapOk)
        {
            track->SetOnPage(true);
            track->SetVisible(true);
        }
    }
    if (adjustScope && !ids.empty())
        page_->AdjustScope(0, &boxNorthWest_, &boxSouthEast_);
    return kMapOk;
}

int32_t CLogTrackManager::HideTracksLocked(const std::vector<int32_t>& ids)
{
    int32_t result = kMapOk;
    for (int32_t id : ids)
    {
        CLogTrack* track = FindLocked(id);
        if (track == nullptr || !track->IsOnPage() || !track->IsVisible())
            continue;
        result = page_->ShowLogTrack(track, false);
        track->SetVisible(false);
    }
    return result;
}

void CLogTrackManager::WidenBox(const GeoPosition& northWest, const GeoPosition& southEast)
{
    // An unset corner would spoil the minimum and maximum, so the first valid box is taken over
    // whole.
    if (!boxNorthWest_.IsValid() || !boxSouthEast_.IsValid())
    {
        boxNorthWest_ = northWest;
        boxSouthEast_ = southEast;
        return;
    }
    // The box only grows outwards: latitude 2090 to 2100 and longitude 8040 to 8050, widened by
    // 2095 to 2110 and 8045 to 8060, become 2090 to 2110 and 8040 to 8060.
    boxNorthWest_.latitude = std::max(boxNorthWest_.latitude, northWest.latitude);
    boxNorthWest_.longitude = std::min(boxNorthWest_.longitude, northWest.longitude);
    boxSouthEast_.latitude = std::min(boxSouthEast_.latitude, southEast.latitude);
    boxSouthEast_.longitude = std::max(boxSouthEast_.longitude, southEast.longitude);
}

int32_t CLogTrackManager::GetCount(int32_t* count)
{
    if (count == nullptr)
        return kMapNotFound;
    Lock lock(lock_);
    *count = static_cast<int32_t>(tracks_.size());
    return kMapOk;
}

int32_t CLogTrackManager::GetAt(uint32_t index, ILogTrack** out)
{
    if (out == nullptr)
        return kMapNotFound;
    Lock lock(lock_);
    // The index is a place in the map, not an id, and shifts when an earlier track is removed.
    if (index >= tracks_.size())
        return kMapNotFound;
    *out = std::next(tracks_.begin(), index)->second.Get();
    return kMapOk;
}

int32_t CLogTrackManager::Find(int32_t id, ILogTrack** out)
{
    if (out == nullptr)
        return kMapNotFound;
    Lock lock(lock_);
    *out = FindLocked(id);
    return *out != nullptr ? kMapOk : kMapNotFound;
}

int32_t CLogTrackManager::FitScopeToTracks()
{
    GeoPosition northWest;
    GeoPosition southEast;
    {
        // The corners are copied so that the page is called without showLock_ held.
        std::lock_guard<std::mutex> showLock(showLock_);
        northWest = boxNorthWest_;
        southEast = boxSouthEast_;
    }
    page_->SetScope(&northWest, &southEast);
    return kMapOk;
}

void CLogTrackManager::SetLogTrackSelection(const void* sender, int32_t id, bool select,
                                            bool scroll)
{
    Lock lock(lock_);
    CLogTrack* track = FindLocked(id);
    if (!select)
    {
        if (track != nullptr)
            track->SetSelection(sender, false, false);
        return;
    }
    // The former track is deselected before the new one is selected. An unknown id gives a null
    // track, so the former selection is dropped and nothing takes its place.
    if (selected_ != track)
    {
        if (selected_)
            selected_->SetSelection(sender, false, false);
        selected_ = track;
    }
    if (selected_)
        selected_->SetSelection(sender, true, scroll);
}

} // namespace Cartela::Map::LogTrack
