#pragma once

#include <new>
#include <utility>

#include "cartela/CMarker.h"
#include "cartela/CRefPtr.h"
#include "cartela/IFCommand.h"
#include "cartela/IMarkerEvent.h"

namespace Cartela::Map::Marker
{

// A marker moved on the page or was reverted.
class CEvent_MarkerPositionChanged : public IFCommand
{
public:
    // Null when it cannot be allocated; the event then is not posted.
    static CEvent_MarkerPositionChanged* Create(CRefPtr<CMarker> owner, const void* sender,
                                                const MarkerPositionEvent& payload)
    {
        return new (std::nothrow) CEvent_MarkerPositionChanged(std::move(owner), sender, payload);
    }

    int32_t Execute() override
    {
        m_owner->Listeners().Fire([this](IMarkerEvent* listener)
                                  { listener->OnPositionChanged(m_sender, &m_payload); });
        return 0;
    }

private:
    CEvent_MarkerPositionChanged(CRefPtr<CMarker> owner, const void* sender,
                                 const MarkerPositionEvent& payload)
        : m_owner(std::move(owner)), m_sender(sender), m_payload(payload)
    {
    }

    // Keeps the object, and with it its listener set, alive until the event has run.
    CRefPtr<CMarker> m_owner;
    const void* m_sender;
    MarkerPositionEvent m_payload;
};

} // namespace Cartela::Map::Marker
