#include "cartela/CLogTrack.h"

#include <mutex>

#include "cartela/CEvent_LogMatched.h"
#include "cartela/CEvent_LogTrackSelect.h"
#include "cartela/CLogTrackManager.h"
#include "cartela/CRelationship.h"
#include "cartela/IInternalMapManager.h"
#include "cartela/MapResult.h"
#include "cartela/PolylineEncoder.h"

namespace Cartela::Map::LogTrack
{

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;
}

CLogTrack::CLogTrack(CLogTrackManager& owner, const LogTrackInfo& info, int32_t timeOffset)
    : m_owner(owner), m_id(info.id), m_storage(this), m_timeOffset(timeOffset), m_info(info)
{
}

int32_t CLogTrack::AddListener(ILogTrackEvent* listener)
{
    m_listeners.Add(listener);
    return kMapOk;
}

int32_t CLogTrack::RemoveListener(ILogTrackEvent* listener)
{
    m_listeners.Remove(listener);
    return kMapOk;
}

ILogTrackPointSet* CLogTrack::GetPointSet()
{
    return &m_storage;
}

// Listeners hear the change before it is stored, on the caller's thread and outside the
// state lock (they may well call back into the library).
int32_t CLogTrack::SetTimeOffset(int32_t offset)
{
    int32_t old = 0;
    {
        Lock lock(m_owner.StateLock());
        old = m_timeOffset;
    }
    if (offset == old)
        return kMapOk;
    m_listeners.Fire([old, offset](ILogTrackEvent* listener)
                     { listener->OnTimeOffsetChanged(nullptr, old, offset); });
    Lock lock(m_owner.StateLock());
    m_timeOffset = offset;
    return kMapOk;
}

int32_t CLogTrack::GetTimeOffset()
{
    Lock lock(m_owner.StateLock());
    return m_timeOffset;
}

int32_t CLogTrack::GetId(int32_t* id)
{
    if (id == nullptr)
        return kMapFail;
    *id = m_id;
    return kMapOk;
}

int32_t CLogTrack::SetName(const std::wstring* name)
{
    if (name == nullptr)
        return kMapNotFound;
    Lock lock(m_owner.StateLock());
    m_info.name = *name;
    return kMapOk;
}

int32_t CLogTrack::GetInfo(LogTrackInfo* info)
{
    if (info == nullptr)
        return kMapNotFound;
    Lock lock(m_owner.StateLock());
    *info = m_info;
    return kMapOk;
}

int32_t CLogTrack::GetMarkers(std::vector<Marker::IMarker*>& markers)
{
    if (MachingRelation::CRelationship* relation = m_relation.load())
        relation->AppendMarkers(markers);
    return kMapOk;
}

bool CLogTrack::HasMarkers()
{
    MachingRelation::CRelationship* relation = m_relation.load();
    return relation != nullptr && relation->HasMarkers();
}

void CLogTrack::OnMarkerLinked(int32_t count)
{
    if (count != 1)
        return;
    Lock lock(m_owner.StateLock());
    PlaceOnPage();
    PostMatched(1);
}

// The track stays drawn when its last marker leaves.
void CLogTrack::OnMarkerUnlinked(int32_t count)
{
    if (count != 0)
        return;
    PostMatched(0);
}

void CLogTrack::OnStorageChanged()
{
    Lock lock(m_owner.StateLock());
    EncodeIfNeeded();
}

void CLogTrack::BindRelation(MachingRelation::CRelationship* relation)
{
    if (relation == nullptr)
        return;
    m_relation.store(relation);
    m_listeners.Add(relation);
    relation->AddListener(this);
}

void CLogTrack::DetachRelation()
{
    if (MachingRelation::CRelationship* relation = m_relation.load())
        relation->RemoveListener(this);
}

// An encoding once made stays: points added later do not change it.
void CLogTrack::EncodeIfNeeded()
{
    if (!m_info.encodedPoints.empty())
        return;
    PolylineEncoder().Build(m_storage.CopyPoints(), &m_info);
}

bool CLogTrack::PlaceOnPage()
{
    MapView::IInternalMapManager& page = m_owner.Page();
    if (!page.IsPageLoaded() || m_storage.IsEmpty())
        return false;
    EncodeIfNeeded();
    if (m_onPage)
    {
        if (m_visible)
            return true;
        page.ShowLogTrack(this, true);
    }
    else
    {
        if (page.AddLogTrack(this, 1) != kMapOk)
            return false;
        m_onPage = true;
    }
    m_visible = true;
    return true;
}

void CLogTrack::SetSelection(const void* sender, bool select, bool scroll)
{
    LogTrackSelectEvent payload;
    payload.track = this;
    payload.selected = select ? 1 : 0;
    payload.scroll = select && scroll ? 1 : 0;
    payload.trackId = m_id;
    if (select)
    {
        if (m_selected && !scroll)
            return;
        if (!m_onPage && !PlaceOnPage())
            return;
    }
    m_owner.PostEvent(CEvent_LogTrackSelect::Create(this, sender, payload));
    m_selected = select;
}

bool CLogTrack::ClaimRemoval()
{
    if (m_removing)
        return false;
    m_removing = true;
    return true;
}

void CLogTrack::PostMatched(int32_t matched)
{
    LogTrackMatchEvent payload;
    payload.track = this;
    payload.matched = matched;
    payload.trackId = m_id;
    m_owner.PostEvent(CEvent_LogMatched::Create(this, nullptr, payload));
}

} // namespace Cartela::Map::LogTrack
