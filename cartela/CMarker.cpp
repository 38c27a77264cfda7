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

CMarker::CMarker(CMarkerManager& owner, const MarkerCreateInfo& info, const GeoPosition& position,
                 bool isCurrent)
    : m_owner(owner), m_id(info.id), m_isCurrent(isCurrent), m_previousStatus(info.status),
      m_info(info), m_assignedPosition(position), m_lastPosition(position)
{
}

int32_t CMarker::AddListener(IMarkerEvent* listener)
{
    m_listeners.Add(listener);
    return kMapOk;
}

int32_t CMarker::RemoveListener(IMarkerEvent* listener)
{
    m_listeners.Remove(listener);
    return kMapOk;
}

int32_t CMarker::GetId(int32_t* id)
{
    if (id == nullptr)
        return kMapNotFound;
    *id = m_id;
    return kMapOk;
}

int32_t CMarker::GetStatus(int32_t* status, bool previous)
{
    if (status == nullptr)
        return kMapNotFound;
    Lock lock(m_owner.StateLock());
    *status = previous ? m_previousStatus : m_info.status;
    return kMapOk;
}

int32_t CMarker::SetStatus(int32_t status)
{
    Lock lock(m_owner.StateLock());
    m_previousStatus = m_info.status;
    if (status != m_info.status)
    {
        m_info.status = status;
        m_owner.Page().ChangeMarkerStatus(m_id, status);
    }
    return kMapOk;
}

int32_t CMarker::GetPosition(GeoPosition* position)
{
    if (position == nullptr)
        return kMapNotFound;
    Lock lock(m_owner.StateLock());
    *position = m_info.filePosition.Position();
    return kMapOk;
}

int32_t CMarker::GetLastPosition(GeoPosition* position)
{
    if (position == nullptr)
        return kMapNotFound;
    Lock lock(m_owner.StateLock());
    *position = m_lastPosition;
    return kMapOk;
}

int32_t CMarker::GetAssignedPosition(GeoPosition* position)
{
    if (position == nullptr)
        return kMapNotFound;
    Lock lock(m_owner.StateLock());
    *position = m_assignedPosition;
    return kMapOk;
}

int32_t CMarker::SetPosition(const GeoPosition* position)
{
    if (position == nullptr)
        return kMapNotFound;
    Lock lock(m_owner.StateLock());
    if (*position == m_assignedPosition)
        return kMapOk;
    // The user placed the marker by hand: the match is remembered, the page left alone.
    if (m_info.positionKind == kKindMovedByUser)
    {
        m_assignedPosition = *position;
        return kMapOk;
    }
    m_lastPosition = m_assignedPosition = *position;
    if (!HasNoPosition())
    {
        MoveTo(nullptr, *position);
    }
    else if (m_onPage)
    {
        m_owner.Page().RemoveMarker(this, m_id, false);
        m_onPage = false;
    }
    return kMapOk;
}

int32_t CMarker::GetInfo(MarkerCreateInfo* info)
{
    if (info == nullptr)
        return kMapNotFound;
    Lock lock(m_owner.StateLock());
    *info = m_info;
    return kMapOk;
}

int32_t CMarker::RevertPosition(int32_t source)
{
    Lock lock(m_owner.StateLock());
    Revert(nullptr, source);
    return kMapOk;
}

int32_t CMarker::CommitPosition()
{
    Lock lock(m_owner.StateLock());
    m_info.filePosition.Position() = m_lastPosition;
    return kMapOk;
}

bool CMarker::HasNoPosition() const
{
    return m_info.status == kStatusNoPosition || m_info.status == kStatusNone;
}

void CMarker::PlaceOnPage(const GeoPosition& position)
{
    MapView::IInternalMapManager& page = m_owner.Page();
    if (!page.IsPageLoaded())
        return;
    if (!m_isCurrent && HasNoPosition())
        return;
    if (m_info.filePosition.IsValid())
        m_info.positionKind = kKindFile;
    if (m_assignedPosition.IsValid())
        m_info.positionKind |= kKindAssigned;
    if (position.IsValid())
    {
        if (m_onPage)
        {
            page.ShowMarker(this, true);
            return;
        }
        if (m_isCurrent)
            m_info.filePosition.Position() = position;
        if (page.AddMarker(this, 1, m_isCurrent) == kMapOk)
            m_onPage = true;
    }
    else if (m_onPage)
    {
        page.ShowMarker(this, false);
    }
}

void CMarker::MoveTo(const void* sender, const GeoPosition& position)
{
    MarkerPositionEvent payload;
    payload.marker = this;
    payload.position = position;
    payload.positionKind = m_info.positionKind;
    payload.markerId = m_id;
    if (sender != nullptr)
    {
        // Dragged on the page: the page already shows it there.
        payload.positionKind = m_info.positionKind = kKindMovedByUser;
    }
    else if (m_onPage)
    {
        m_owner.Page().MoveMarker(m_id, &position);
    }
    else
    {
        PlaceOnPage(position);
    }
    PostPositionChanged(sender, payload);
}

int32_t CMarker::Revert(const void* sender, int32_t source)
{
    if (source != kKindFile && source != kKindAssigned)
        return source;
    const GeoPosition position =
        source == kKindFile ? m_info.filePosition.Position() : m_assignedPosition;
    m_lastPosition = position;
    m_info.positionKind = source;
    MarkerPositionEvent payload;
    payload.marker = this;
    payload.position = position;
    payload.positionKind = source;
    payload.markerId = m_id;

    MapView::IInternalMapManager& page = m_owner.Page();
    bool leftPage = false;
    if (!m_onPage)
    {
        PlaceOnPage(position);
    }
    else if (position.IsValid())
    {
        page.MoveMarker(m_id, &position);
    }
    else
    {
        page.RemoveMarker(this, m_id, m_isCurrent);
        m_onPage = false;
        leftPage = true;
    }
    if (!leftPage && page.IsOutsideScope(&position, &position))
        page.AdjustScope(0, &position, &position);
    PostPositionChanged(sender, payload);
    return kMapOk;
}

void CMarker::NotifySelect(const void* sender, bool select, bool scroll)
{
    m_selected = select;
    if (select)
    {
        if (!m_isCurrent && !HasNoPosition() && !m_onPage)
            PlaceOnPage(m_lastPosition);
    }
    else
    {
        scroll = false;
    }
    MarkerSelectEvent payload;
    payload.marker = this;
    payload.markerId = m_id;
    payload.selected = select ? 1 : 0;
    payload.scroll = scroll ? 1 : 0;
    m_owner.PostEvent(CEvent_MarkerSelect::Create(this, sender, payload));
}

void CMarker::SetFilePosition(const GeoPosition& position)
{
    m_info.filePosition.Position() = position;
}

void CMarker::SetFileTime(double time)
{
    m_info.filePosition.time = time;
}

bool CMarker::ClaimRemoval()
{
    if (m_removing)
        return false;
    m_removing = true;
    return true;
}

void CMarker::DetachRelation(MachingRelation::CRelationship* relation)
{
    m_relation.compare_exchange_strong(relation, nullptr);
}

void CMarker::PostPositionChanged(const void* sender, const MarkerPositionEvent& payload)
{
    m_owner.PostEvent(CEvent_MarkerPositionChanged::Create(this, sender, payload));
}

} // namespace Cartela::Map::Marker
