/*
 * Keeps tracks in a map ordered by id and owns them; callers and listeners get plain pointers that
 * are good until the track is removed. Creation, removal, matching and selection are told to
 * listeners inside the call that causes them, on the calling thread. The three ways of removing
 * tracks all end in RemoveLogTrackById, which keeps the shown set, the selection and the removal
 * record in step with the map. Nothing here locks, so calls from several threads need ordering by
 * the caller.
 */
#include "model/tests/support/FakeLogTrackManager.h"

#include "cartela/MapResult.h"

using Cartela::Map::kMapFail;
using Cartela::Map::LogTrack::ILogTrack;
using Cartela::Map::LogTrack::ILogTrackEvent;
using Cartela::Map::LogTrack::ILogTrackManagerEvent;

namespace logtest
{

int32_t FakeLogTrack::AddListener(ILogTrackEvent* listener)
{
    listeners_.insert(listener);
    return 0;
}

int32_t FakeLogTrack::RemoveListener(ILogTrackEvent* listener)
{
    listeners_.erase(listener);
    return 0;
}

int32_t FakeLogTrack::SetTimeOffset(int32_t offset)
{
    offset_ = offset;
    return 0;
}

int32_t FakeLogTrack::GetId(int32_t* id)
{
    if (id == nullptr)
    {
        return kMapFail;
    }
    *id = id_;
    return 0;
}

int32_t FakeLogTrack::SetName(const std::wstring* name)
{
    // A null name clears the old one; it does not keep it.
    name_ = name != nullptr ? *name : std::wstring();
    return 0;
}

int32_t FakeLogTrack::AddPoint(double, const GeoPosition*, bool)
{
    // Only the number of points is kept; time, position and the notify flag are dropped, and no
    // listener hears of it.
    ++points_;
    return 0;
}

void FakeLogTrack::SetMatched(bool matched)
{
    // Set before the listeners are told, so one that asks HasMarkers from inside OnMatched already
    // sees the new state.
    hasMarkers_ = matched;
    const LogTrackMatchEvent event{this, matched ? 1 : 0, id_};
    // Walks a copy because a listener may unregister itself while being called, which would
    // invalidate an iterator into the live set. A listener removed by an earlier one in the same
    // round is still called, so it must live until the round ends.
    const std::set<ILogTrackEvent*> listeners = listeners_;
    for (ILogTrackEvent* listener : listeners)
    {
        listener->OnMatched(nullptr, &event);
    }
}

void FakeLogTrack::UserSelects(bool selected)
{
    // Reaches this track's listeners only; the manager's selectedId changes through
    // SelectLogTrack, not here.
    const LogTrackSelectEvent event{this, static_cast<uint8_t>(selected ? 1 : 0), 0, id_};
    const std::set<ILogTrackEvent*> listeners = listeners_;
    for (ILogTrackEvent* listener : listeners)
    {
        listener->OnSelected(this, &event);
    }
}

int32_t FakeLogTrackManager::AddListener(ILogTrackManagerEvent* listener)
{
    listeners_.insert(listener);
    return 0;
}

int32_t FakeLogTrackManager::RemoveListener(ILogTrackManagerEvent* listener)
{
    listeners_.erase(listener);
    return 0;
}

int32_t FakeLogTrackManager::CreateLogTrack(ILogTrack** track, void* reserved, int32_t timeOffset,
                                            const std::wstring* name)
{
    if (track == nullptr || reserved == nullptr)
    {
        return 1;
    }
    // The first track gets 131072 + 1 = 131073. The counter is not turned back on removal, so an
    // id held after its track is gone cannot come to mean a newer track.
    const int id = 2 << 16 | ++counter_;
    auto created =
        std::make_unique<FakeLogTrack>(id, timeOffset, name != nullptr ? *name : std::wstring());
    *track = created.get();
    // Stored before the announcement, so a listener can already find the track by its id. The loop
    // below walks the live set, so a listener must not unregister itself from the manager inside
    // this call.
    tracks_[id] = std::move(created);
    for (ILogTrackManagerEvent* listener : listeners_)
    {
        listener->OnLogTrackCreated(nullptr, *track);
    }
    return 0;
}

int32_t FakeLogTrackManager::RemoveAllLogTracks()
{
    // Starts again from the first entry each time, since every removal erases the entry an
    // iterator would stand on.
    while (!tracks_.empty())
    {
        RemoveLogTrackById(tracks_.begin()->first);
    }
    return 0;
}

int32_t FakeLogTrackManager::RemoveLogTrack(ILogTrack* track)
{
    int32_t id = -1;
    // The track is asked for its id, so the pointer must still be alive; one kept from before a
    // removal may not be passed.
    if (track == nullptr || track->GetId(&id) != 0)
    {
        return 1;
    }
    return RemoveLogTrackById(id);
}

int32_t FakeLogTrackManager::RemoveLogTrackById(int32_t id)
{
    auto found = tracks_.find(id);
    if (found == tracks_.end())
    {
        return 1;
    }
    // Listeners hear of the removal while the track is still in the map and alive, so they can use
    // the pointer or look it up. The erase further down destroys it.
    for (ILogTrackManagerEvent* listener : listeners_)
    {
        listener->OnLogTrackRemoved(nullptr, found->second.get());
    }
    removedIds.push_back(id);
    shown_.erase(id);
    tracks_.erase(found);
    if (selectedId == id)
    {
        selectedId = -1;
    }
    return 0;
}

int32_t FakeLogTrackManager::SelectLogTrack(int32_t id)
{
    selectedId = id;
    return 0;
}

int32_t FakeLogTrackManager::ShowLogTracks(const std::vector<int32_t>& ids, bool show,
                                           bool adjustScope)
{
    // A refused call leaves no trace in showCalls and changes nothing in the shown set.
    if (!pageLoaded)
    {
        return kMapFail;
    }
    std::string call = show ? "show" : "hide";
    std::string separator = " ";
    for (int id : ids)
    {
        // The low 16 bits give back the creation number: showing 131073 and 131075 with
        // adjustScope set records "show 1,3 fit". Unknown ids are written down too, but do not
        // enter the shown set.
        call += separator + std::to_string(id & 0xFFFF);
        separator = ",";
        if (tracks_.count(id) == 0)
        {
            continue;
        }
        if (show)
        {
            shown_.insert(id);
        }
        else
        {
            shown_.erase(id);
        }
    }
    showCalls.push_back(call + (adjustScope ? " fit" : ""));
    return 0;
}

int32_t FakeLogTrackManager::GetCount(int32_t* count)
{
    if (count == nullptr)
    {
        return 1;
    }
    *count = static_cast<int32_t>(tracks_.size());
    return 0;
}

int32_t FakeLogTrackManager::GetAt(uint32_t index, ILogTrack** track)
{
    if (track == nullptr || index >= tracks_.size())
    {
        return 1;
    }
    // The map is ordered by id, so index 0 is the oldest track left, and indexes shift down when
    // an earlier track is removed.
    auto it = tracks_.begin();
    std::advance(it, index);
    *track = it->second.get();
    return 0;
}

int32_t FakeLogTrackManager::Find(int32_t id, ILogTrack** track)
{
    auto found = tracks_.find(id);
    if (found == tracks_.end() || track == nullptr)
    {
        return 1;
    }
    *track = found->second.get();
    return 0;
}

int32_t FakeLogTrackManager::FitScopeToTracks()
{
    ++fits;
    return 0;
}

FakeLogTrack* FakeLogTrackManager::Track(int id)
{
    auto found = tracks_.find(id);
    return found == tracks_.end() ? nullptr : found->second.get();
}

} // namespace logtest
