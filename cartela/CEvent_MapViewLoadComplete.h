#pragma once

#include <cstdint>
#include <new>

#include "cartela/IFCommand.h"
#include "cartela/IMapViewEvent.h"
#include "cartela/ListenerSet.h"

namespace Cartela::Map::MapView
{

// The map page reported its load. The map manager's listener set lives as long as the engine, which
// stops the event thread before it goes.
class CEvent_MapViewLoadComplete : public IFCommand
{
public:
    static CEvent_MapViewLoadComplete* Create(const ListenerSet<IMapViewEvent>& listeners,
                                              const void* sender, int32_t result)
    {
        return new (std::nothrow) CEvent_MapViewLoadComplete(listeners, sender, result);
    }

    int32_t Execute() override
    {
        m_listeners.Fire([this](IMapViewEvent* listener)
                         { listener->OnLoadComplete(m_sender, m_result); });
        return 0;
    }

private:
    CEvent_MapViewLoadComplete(const ListenerSet<IMapViewEvent>& listeners, const void* sender,
                               int32_t result)
        : m_listeners(listeners), m_sender(sender), m_result(result)
    {
    }

    const ListenerSet<IMapViewEvent>& m_listeners;
    const void* m_sender;
    const int32_t m_result;
};

} // namespace Cartela::Map::MapView
