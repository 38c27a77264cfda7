/*
 * Keeps one marker's status and positions, and brings the page into line when they change. Three
 * positions are held apart: the one in the file info, the assigned one, and the last one applied.
 * SetPosition and RevertPosition pass through MoveTo or Revert, which add, move or remove the
 * marker on the page and then post an event through the owner. The public status and position
 * calls take the owner's state lock; the helpers below them, from PlaceOnPage on, take none and
 * count on the caller for it. onPage_ decides between adding and moving.
 */
#include "cartela/CMarker.h"

#include <mutex>

#include "cartela/CEvent_MarkerPositionChanged.h"
#include "cartela/CEvent_MarkerSelect.h"
#include "cartela/CMarkerManager.h"
#include "cartela/IInternalMapManager.h"
#include "cartela/MapResult.h"

namespace Cartela::Map::Marker
{

namespace
{

// Statuses with which a picture has no position: such a marker stays off the page.
constexpr int32_t kStatusNoPosition = 4;
constexpr int32_t kStatusNone = -1;

constexpr int32_t kKindFile = 0;
constexpr int32_t kKindAssigned = 1;
constexpr int32_t kKindMovedByUser = 2;

using Lock = std::lock_guard<std::recursive_mutex>;

} // namespace

// The last and assigned positions start equal, and so do the previous and current status. Nothing
// reaches the page yet.
CMarker::CMarker(CMarkerManager& owner, const MarkerCreateInfo& info, const GeoPosition& position,
                 bool isCurrent)
    : owner_(owner), id_(info.id), isCurrent_(isCurrent), previousStatus_(info.status), info_(info),
      assignedPosition_(position), lastPosition_(position)
{
}

int32_t CMarker::AddListener(IMarkerEvent* listener)
{
    listeners_.Add(listener);
    return kMapOk;
}

int32_t CMarker::RemoveListener(IMarkerEvent* listener)
{
    listeners_.Remove(listener);
    return kMapOk;
}

int32_t CMarker::GetId(int32_t* id)
{
    if (id == nullptr)
        return kMapNotFound;
    *id = id_;
    return kMapOk;
}

int32_t CMarker::GetStatus(int32_t* status, bool previous)
{
    if (status == nullptr)
        return kMapNotFound;
    Lock lock(owner_.StateLock());
    *status = previous ? previousStatus_ : info_.status;
    return kMapOk;
}

int32_t CMarker::SetStatus(int32_t status)
{
    Lock lock(owner_.StateLock());
    // Recorded even when the status is unchanged: going from 1 to 2 leaves 1 as the previous
    // status, and setting 2 again makes it 2. The page hears only of real changes.
    previousStatus_ = info_.status;
    if (status != info_.status)
    {
        info_.status = status;
        owner_.Page().ChangeMarkerStatus(id_, status);
    }
    return kMapOk;
}

int32_t CMarker::GetPosition(GeoPosition* position)
{
    if (position == nullptr)
        return kMapNotFound;
    Lock lock(owner_.StateLock());
    *position = info_.filePosition.Position();
    return kMapOk;
}

int32_t CMarker::GetLastPosition(GeoPosition* position)
{
    if (position == nullptr)
        return kMapNotFound;
    Lock lock(owner_.StateLock());
    *position = lastPosition_;
    return kMapOk;
}

int32_t CMarker::GetAssignedPosition(GeoPosition* position)
{
    if (position == nullptr)
        return kMapNotFound;
    Lock lock(owner_.StateLock());
    *position = assignedPosition_;
    return kMapOk;
}

int32_t CMarker::SetPosition(const GeoPosition* position)
{
    if (position == nullptr)
        return kMapNotFound;
    Lock lock(owner_.StateLock());
    // A repeated match ends here, with no page call and no event.
    if (*position == assignedPosition_)
        return kMapOk;
    // The user placed the marker by hand: the match is remembered, the page left alone.
    if (info_.positionKind == kKindMovedByUser)
    {
        assignedPosition_ = *position;
        return kMapOk;
    }
    // Both move together, so a later CommitPosition stores this match as the file position.
    lastPosition_ = assignedPosition_ = *position;
    if (!HasNoPosition())
    {
        MoveTo(nullptr, *position);
    }
    else if (onPage_)
    {
        // The status rules out a position, so a marker still on the page is taken off, and no
        // position event is posted.
        owner_.Page().RemoveMarker(this, id_, false);
        onPage_ = false;
    }
    return kMapOk;
}

int32_t CMarker::GetInfo(MarkerCreateInfo* info)
{
    if (info == nullptr)
        return kMapNotFound;
    Lock lock(owner_.StateLock());
    *info = info_;
    return kMapOk;
}

int32_t CMarker::RevertPosition(int32_t source)
{
    Lock lock(owner_.StateLock());
    Revert(nullptr, source);
    return kMapOk;
}

int32_t CMarker::CommitPosition()
{
    Lock lock(owner_.StateLock());
    // Changes the position held in memory only; until this runs, GetPosition and GetLastPosition
    // can differ.
    info_.filePosition.Position() = lastPosition_;
    return kMapOk;
}

bool CMarker::HasNoPosition() const
{
    return info_.status == kStatusNoPosition || info_.status == kStatusNone;
}

void CMarker::PlaceOnPage(const GeoPosition& position)
{
    MapView::IInternalMapManager& page = owner_.Page();
    if (!page.IsPageLoaded())
        return;
    // The current marker is exempt: it is placed whatever its status.
    if (!isCurrent_ && HasNoPosition())
        return;
    // The kind is rebuilt from the valid positions. With both valid it is reset to 0 and then
    // becomes 0 | 1 = 1, so the assigned position takes precedence over the file's.
    if (info_.filePosition.IsValid())
        info_.positionKind = kKindFile;
    if (assignedPosition_.IsValid())
        info_.positionKind |= kKindAssigned;
    if (position.IsValid())
    {
        if (onPage_)
        {
            // Only makes the marker visible again; a new position for a placed marker goes through
            // MoveMarker in MoveTo or Revert.
            page.ShowMarker(this, true);
            return;
        }
        // AddMarker is handed the marker but not the position, so the current marker's file
        // position is updated first.
        if (isCurrent_)
            info_.filePosition.Position() = position;
        // onPage_ is set only on success, so after a failed add the next placement tries again.
        if (page.AddMarker(this, 1, isCurrent_) == kMapOk)
            onPage_ = true;
    }
    else if (onPage_)
    {
        page.ShowMarker(this, false);
    }
}

void CMarker::MoveTo(const void* sender, const GeoPosition& position)
{
    MarkerPositionEvent payload;
    payload.marker = this;
    payload.position = position;
    payload.positionKind = info_.positionKind;
    payload.markerId = id_;
    if (sender != nullptr)
    {
        // Dragged on the page: the page already shows it there.
        payload.positionKind = info_.positionKind = kKindMovedByUser;
    }
    else if (onPage_)
    {
        owner_.Page().MoveMarker(id_, &position);
    }
    else
    {
        PlaceOnPage(position);
    }
    PostPositionChanged(sender, payload);
}

int32_t CMarker::Revert(const void* sender, int32_t source)
{
    // Any other source comes straight back as the result with nothing changed: 2 returns 2.
    // RevertPosition ignores this result.
    if (source != kKindFile && source != kKindAssigned)
        return source;
    const GeoPosition position =
        source == kKindFile ? info_.filePosition.Position() : assignedPosition_;
    lastPosition_ = position;
    info_.positionKind = source;
    MarkerPositionEvent payload;
    payload.marker = this;
    payload.position = position;
    payload.positionKind = source;
    payload.markerId = id_;

    MapView::IInternalMapManager& page = owner_.Page();
    bool leftPage = false;
    if (!onPage_)
    {
        PlaceOnPage(position);
    }
    else if (position.IsValid())
    {
        page.MoveMarker(id_, &position);
    }
    else
    {
        // An invalid position cannot be shown, so the marker leaves the page, and leftPage skips
        // the scope check below.
        page.RemoveMarker(this, id_, isCurrent_);
        onPage_ = false;
        leftPage = true;
    }
    // The one position serves as both corners, an area of a single point, so the scope is adjusted
    // only when the marker would lie outside it.
    if (!leftPage && page.IsOutsideScope(&position, &position))
        page.AdjustScope(0, &position, &position);
    PostPositionChanged(sender, payload);
    return kMapOk;
}

void CMarker::NotifySelect(const void* sender, bool select, bool scroll)
{
    selected_ = select;
    if (select)
    {
        // Selecting a marker that never reached the page, for instance because the page was not
        // loaded then, places it now at its last position.
        if (!isCurrent_ && !HasNoPosition() && !onPage_)
            PlaceOnPage(lastPosition_);
    }
    else
    {
        // Deselecting never asks for a scroll, whatever the caller passed.
        scroll = false;
    }
    MarkerSelectEvent payload;
    payload.marker = this;
    payload.markerId = id_;
    payload.selected = select ? 1 : 0;
    payload.scroll = scroll ? 1 : 0;
    owner_.PostEvent(CEvent_MarkerSelect::Create(this, sender, payload));
}

void CMarker::SetFilePosition(const GeoPosition& position)
{
    info_.filePosition.Position() = position;
}

void CMarker::SetFileTime(double time)
{
    info_.filePosition.time = time;
}

bool CMarker::ClaimRemoval()
{
    // The first caller gets true and later ones false, so one removal goes ahead. The test and the
    // set are separate steps, which is why the state lock must be held.
    if (removing_)
        return false;
    removing_ = true;
    return true;
}

void CMarker::DetachRelation(MachingRelation::CRelationship* relation)
{
    // Clears the link only if it still points to this relationship, so a late detach cannot drop a
    // newer one. On a mismatch just the local parameter is overwritten.
    relation_.compare_exchange_strong(relation, nullptr);
}

void CMarker::PostPositionChanged(const void* sender, const MarkerPositionEvent& payload)
{
    owner_.PostEvent(CEvent_MarkerPositionChanged::Create(this, sender, payload));
}

} // namespace Cartela::Map::Marker
