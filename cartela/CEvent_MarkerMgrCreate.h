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
        listeners_.Fire([this](IMarkerManagerEvent* listener)
                        { listener->OnMarkerCreated(sender_, marker_.Get()); });
        return 0;
    }

private:
    CEvent_MarkerMgrCreate(const ListenerSet<IMarkerManagerEvent>& listeners, const void* sender,
                           CRefPtr<CMarker> marker)
        : listeners_(listeners), sender_(sender), marker_(std::move(marker))
    {
    }

    const ListenerSet<IMarkerManagerEvent>& listeners_;
    const void* sender_;
    CRefPtr<CMarker> marker_;
};

} // namespace Cartela::Map::Marker
