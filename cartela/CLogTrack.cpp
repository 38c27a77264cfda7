/*
 * Keeps the points, description, time offset and page state of a single log track. A change of its
 * points or an attempt to place it leads to the encoding of the polyline; the link of its first
 * marker puts it on the page, through the owner's Page(), and queues a matched event. Selection
 * and match reports go out as events through the owner, whereas a new time offset is told to
 * listeners directly. The owner's state lock guards the changing fields, and since it is
 * re-entrant, the page may call back into GetInfo while a placement holds it.
 */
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
    : owner_(owner), id_(info.id), storage_(this), timeOffset_(timeOffset), info_(info)
{
}

int32_t CLogTrack::AddListener(ILogTrackEvent* listener)
{
    listeners_.Add(listener);
    return kMapOk;
}

int32_t CLogTrack::RemoveListener(ILogTrackEvent* listener)
{
    listeners_.Remove(listener);
    return kMapOk;
}

ILogTrackPointSet* CLogTrack::GetPointSet()
{
    return &storage_;
}

// Listeners hear the change before it is stored, on the caller's thread and outside the
// state lock (they may well call back into the library).
int32_t CLogTrack::SetTimeOffset(int32_t offset)
{
    int32_t old = 0;
    {
        Lock lock(owner_.StateLock());
        old = timeOffset_;
    }
    if (offset == old)
        return kMapOk;
    listeners_.Fire([old, offset](ILogTrackEvent* listener)
                    { listener->OnTimeOffsetChanged(nullptr, old, offset); });
    Lock lock(owner_.StateLock());
    timeOffset_ = offset;
    return kMapOk;
}

int32_t CLogTrack::GetTimeOffset()
{
    Lock lock(owner_.StateLock());
    return timeOffset_;
}

int32_t CLogTrack::GetId(int32_t* id)
{
    if (id == nullptr)
        return kMapFail;
    *id = id_;
    return kMapOk;
}

int32_t CLogTrack::SetName(const std::wstring* name)
{
    if (name == nullptr)
        return kMapNotFound;
    Lock lock(owner_.StateLock());
    info_.name = *name;
    return kMapOk;
}

int32_t CLogTrack::GetInfo(LogTrackInfo* info)
{
    if (info == nullptr)
        return kMapNotFound;
    Lock lock(owner_.StateLock());
    *info = info_;
    return kMapOk;
}

int32_t CLogTrack::GetMarkers(std::vector<Marker::IMarker*>& markers)
{
    if (MachingRelation::CRelationship* relation = relation_.load())
        relation->AppendMarkers(markers);
    return kMapOk;
}

bool CLogTrack::HasMarkers()
{
    MachingRelation::CRelationship* relation = relation_.load();
    return relation != nullptr && relation->HasMarkers();
}

void CLogTrack::OnMarkerLinked(int32_t count)
{
    // The count is the number of markers after the link: going from 0 to 1 places the track and
    // reports it, while 2, 3 and so on change nothing here.
    if (count != 1)
        return;
    Lock lock(owner_.StateLock());
    PlaceOnPage();
    // The match is reported even when the track could not be placed, for instance because the page
    // is still loading; PlaceWaitingTracks makes up for the placing later.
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
    Lock lock(owner_.StateLock());
    EncodeIfNeeded();
}

void CLogTrack::BindRelation(MachingRelation::CRelationship* relation)
{
    if (relation == nullptr)
        return;
    relation_.store(relation);
    listeners_.Add(relation);
    relation->AddListener(this);
}

void CLogTrack::DetachRelation()
{
    if (MachingRelation::CRelationship* relation = relation_.load())
        relation->RemoveListener(this);
}

// An encoding once made stays: points added later do not change it.
void CLogTrack::EncodeIfNeeded()
{
    if (!info_.encodedPoints.empty())
        return;
    PolylineEncoder().Build(storage_.CopyPoints(), &info_);
}

bool CLogTrack::PlaceOnPage()
{
    MapView::IInternalMapManager& page = owner_.Page();
    if (!page.IsPageLoaded() || storage_.IsEmpty())
        return false;
    EncodeIfNeeded();
    // Once the page has the track, only its visibility is switched. A refused add leaves onPage_
    // false, so that a later call tries again.
    if (onPage_)
    {
        if (visible_)
            return true;
        page.ShowLogTrack(this, true);
    }
    else
    {
        if (page.AddLogTrack(this, 1) != kMapOk)
            return false;
        onPage_ = true;
    }
    visible_ = true;
    return true;
}

void CLogTrack::SetSelection(const void* sender, bool select, bool scroll)
{
    LogTrackSelectEvent payload;
    payload.track = this;
    payload.selected = select ? 1 : 0;
    payload.scroll = select && scroll ? 1 : 0;
    payload.trackId = id_;
    if (select)
    {
        // Selecting a selected track again matters only when the page is to scroll to it; without
        // scroll no second event is posted.
        if (selected_ && !scroll)
            return;
        // A track that is not on the page and cannot be placed gets no event, and its flag stays
        // as it was.
        if (!onPage_ && !PlaceOnPage())
            return;
    }
    owner_.PostEvent(CEvent_LogTrackSelect::Create(this, sender, payload));
    selected_ = select;
}

bool CLogTrack::ClaimRemoval()
{
    // The first caller gets true and goes on with the removal; a later one gets false, so the same
    // track is not removed twice.
    if (removing_)
        return false;
    removing_ = true;
    return true;
}

void CLogTrack::PostMatched(int32_t matched)
{
    LogTrackMatchEvent payload;
    payload.track = this;
    payload.matched = matched;
    payload.trackId = id_;
    owner_.PostEvent(CEvent_LogMatched::Create(this, nullptr, payload));
}

} // namespace Cartela::Map::LogTrack
