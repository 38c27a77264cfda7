#pragma once

#include <new>
#include <utility>

#include "cartela/CMarker.h"
#include "cartela/CRefPtr.h"
#include "cartela/IFCommand.h"
#include "cartela/IMarkerEvent.h"

namespace Cartela::Map::Marker
{

// A marker was selected or deselected.
class CEvent_MarkerSelect : public IFCommand
{
public:
    // Null when it cannot be allocated; the event then is not posted.
    static CEvent_MarkerSelect* Create(CRefPtr<CMarker> owner, const void* sender,
                                       const MarkerSelectEvent& payload)
    {
        return new (std::nothrow) CEvent_MarkerSelect(std::move(owner), sender, payload);
    }

    int32_t Execute() override
    {
        m_owner->Listeners().Fire([this](IMarkerEvent* listener)
                                  { listener->OnSelected(m_sender, &m_payload); });
        return 0;
    }

private:
    CEvent_MarkerSelect(CRefPtr<CMarker> owner, const void* sender,
                        const MarkerSelectEvent& payload)
        : m_owner(std::move(owner)), m_sender(sender), m_payload(payload)
    {
    }

    // Keeps the object, and with it its listener set, alive until the event has run.
    CRefPtr<CMarker> m_owner;
    const void* m_sender;
    MarkerSelectEvent m_payload;
};

} // namespace Cartela::Map::Marker
