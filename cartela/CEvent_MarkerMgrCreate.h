#pragma once

#include <new>
#include <utility>

#include "cartela/CMarker.h"
#include "cartela/CRefPtr.h"
#include "cartela/IFCommand.h"
#include "cartela/IMarkerManagerEvent.h"
#include "cartela/ListenerSet.h"

namespace Cartela::Map::Marker
{

// A marker was created. The manager's listener set lives as long as the engine, which
// stops the event thread before it goes; the marker is held until the event has run.
class CEvent_MarkerMgrCreate : public IFCommand
{
public:
    static CEvent_MarkerMgrCreate* Create(const ListenerSet<IMarkerManagerEvent>& listeners,
                                          const void* sender, CRefPtr<CMarker> marker)
    {
        return new (std::nothrow) CEvent_MarkerMgrCreate(listeners, sender, std::move(marker));
    }

    int32_t Execute() override
    {
        m_listeners.Fire([this](IMarkerManagerEvent* listener)
                         { listener->OnMarkerCreated(m_sender, m_marker.Get()); });
        return 0;
    }

private:
    CEvent_MarkerMgrCreate(const ListenerSet<IMarkerManagerEvent>& listeners, const void* sender,
                           CRefPtr<CMarker> marker)
        : m_listeners(listeners), m_sender(sender), m_marker(std::move(marker))
    {
    }

    const ListenerSet<IMarkerManagerEvent>& m_listeners;
    const void* m_sender;
    CRefPtr<CMarker> m_marker;
};

} // namespace Cartela::Map::Marker
