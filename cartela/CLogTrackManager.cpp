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
    Lock lock(m_lock);
    m_selected.Reset();
    for (auto& entry : m_tracks)
        entry.second->DetachRelation();
    m_tracks.clear();
}

// Which tracks are shown is the program's choice once the page is there; this only
// makes up for the placing that a marker link asked for before it. A link holds its
// relation's lock while it takes this manager's, so the relations are asked outside it.
void CLogTrackManager::PlaceWaitingTracks()
{
    std::vector<CRefPtr<CLogTrack>> tracks;
    {
        Lock lock(m_lock);
        for (const auto& entry : m_tracks)
            tracks.push_back(entry.second);
    }
    for (const CRefPtr<CLogTrack>& track : tracks)
    {
        if (!track->HasMarkers())
            continue;
        Lock lock(m_lock);
        // Removed meanwhile: it must not come back on the page.
        if (FindLocked(track->Id()) == track.Get() && !track->IsOnPage())
            track->PlaceOnPage();
    }
}

int32_t CLogTrackManager::AddListener(ILogTrackManagerEvent* listener)
{
    m_listeners.Add(listener);
    return kMapOk;
}

int32_t CLogTrackManager::RemoveListener(ILogTrackManagerEvent* listener)
{
    m_listeners.Remove(listener);
    return kMapOk;
}

void CLogTrackManager::PostEvent(IFCommand* event)
{
    if (m_events != nullptr)
        m_events->Post(event, 0);
    else
        delete event;
}

CLogTrack* CLogTrackManager::FindLocked(int32_t id) const
{
    return FindRegistered(m_tracks, id);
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
        Lock lock(m_lock);
        if (m_counter >= kIdsPerKind)
            return kMapNotFound;
        info.id = kIdKind | static_cast<int32_t>(m_counter & 0xFFFF);
        track = new CLogTrack(*this, info, timeOffset);
        m_tracks.emplace(info.id, track);
        ++m_counter;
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
    if (m_relations != nullptr)
        track->BindRelation(m_relations->GetOrCreate(track->Id()));
    *out = track.Get();
    PostEvent(CEvent_LogTrackMgrCreate::Create(m_listeners, nullptr, track));
    return kMapOk;
}

bool CLogTrackManager::LowestUnclaimedId(int32_t* id)
{
    Lock lock(m_lock);
    return LowestUnclaimedIdIn(m_tracks, id);
}

int32_t CLogTrackManager::RemoveAllLogTracks()
{
    int32_t id = 0;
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
    Lock lock(m_lock);
    return ClaimRegistered(m_tracks, id, &m_selected);
}

int32_t CLogTrackManager::RemoveLogTrackById(int32_t id)
{
    // The track stays alive through the listeners' calls and any events still queued
    // about it; the listeners are called outside the state lock.
    CRefPtr<CLogTrack> track = ClaimForRemoval(id);
    if (!track)
        return kMapNotFound;
    m_listeners.Fire([&track](ILogTrackManagerEvent* listener)
                     { listener->OnLogTrackRemoved(nullptr, track.Get()); });
    {
        Lock lock(m_lock);
        m_tracks.erase(id);
    }
    track->DetachRelation();
    // Its markers stay, belonging to no track.
    if (m_relations != nullptr)
        m_relations->Remove(id);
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
    std::lock_guard<std::mutex> showLock(m_showLock);
    Lock lock(m_lock);
    if (!m_page->IsPageLoaded())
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
                m_boxNorthWest = northWest;
                m_boxSouthEast = southEast;
            }
            WidenBox(northWest, southEast);
        }
        if (track->IsOnPage())
        {
            if (!track->IsVisible())
            {
                m_page->ShowLogTrack(track, true);
                track->SetVisible(true);
            }
        }
        else if (m_page->AddLogTrack(track, 1) == kMapOk)
        {
            track->SetOnPage(true);
            track->SetVisible(true);
        }
    }
    if (adjustScope && !ids.empty())
        m_page->AdjustScope(0, &m_boxNorthWest, &m_boxSouthEast);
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
        result = m_page->ShowLogTrack(track, false);
        track->SetVisible(false);
    }
    return result;
}

void CLogTrackManager::WidenBox(const GeoPosition& northWest, const GeoPosition& southEast)
{
    if (!m_boxNorthWest.IsValid() || !m_boxSouthEast.IsValid())
    {
        m_boxNorthWest = northWest;
        m_boxSouthEast = southEast;
        return;
    }
    m_boxNorthWest.latitude = std::max(m_boxNorthWest.latitude, northWest.latitude);
    m_boxNorthWest.longitude = std::min(m_boxNorthWest.longitude, northWest.longitude);
    m_boxSouthEast.latitude = std::min(m_boxSouthEast.latitude, southEast.latitude);
    m_boxSouthEast.longitude = std::max(m_boxSouthEast.longitude, southEast.longitude);
}

int32_t CLogTrackManager::GetCount(int32_t* count)
{
    if (count == nullptr)
        return kMapNotFound;
    Lock lock(m_lock);
    *count = static_cast<int32_t>(m_tracks.size());
    return kMapOk;
}

int32_t CLogTrackManager::GetAt(uint32_t index, ILogTrack** out)
{
    if (out == nullptr)
        return kMapNotFound;
    Lock lock(m_lock);
    if (index >= m_tracks.size())
        return kMapNotFound;
    *out = std::next(m_tracks.begin(), index)->second.Get();
    return kMapOk;
}

int32_t CLogTrackManager::Find(int32_t id, ILogTrack** out)
{
    if (out == nullptr)
        return kMapNotFound;
    Lock lock(m_lock);
    *out = FindLocked(id);
    return *out != nullptr ? kMapOk : kMapNotFound;
}

int32_t CLogTrackManager::FitScopeToTracks()
{
    GeoPosition northWest;
    GeoPosition southEast;
    {
        std::lock_guard<std::mutex> showLock(m_showLock);
        northWest = m_boxNorthWest;
        southEast = m_boxSouthEast;
    }
    m_page->SetScope(&northWest, &southEast);
    return kMapOk;
}

void CLogTrackManager::SetLogTrackSelection(const void* sender, int32_t id, bool select,
                                            bool scroll)
{
    Lock lock(m_lock);
    CLogTrack* track = FindLocked(id);
    if (!select)
    {
        if (track != nullptr)
            track->SetSelection(sender, false, false);
        return;
    }
    if (m_selected != track)
    {
        if (m_selected)
            m_selected->SetSelection(sender, false, false);
        m_selected = track;
    }
    if (m_selected)
        m_selected->SetSelection(sender, true, scroll);
}

} // namespace Cartela::Map::LogTrack
