#pragma once

#include <cstdint>
#include <new>

#include "cartela/IFCommand.h"
#include "cartela/IMapViewEvent.h"
#include "cartela/ListenerSet.h"

namespace Cartela::Map::MapView
{

// An event that tells the map-view listeners one value the page reported. The map
// manager's listener set lives as long as the engine, which stops the event thread before
// it goes.
template <void (IMapViewEvent::*Notify)(const void*, int32_t)>
class CMapViewNotice : public IFCommand
{
public:
    static CMapViewNotice* Create(const ListenerSet<IMapViewEvent>& listeners, const void* sender,
                                  int32_t value)
    {
        return new (std::nothrow) CMapViewNotice(listeners, sender, value);
    }

    int32_t Execute() override
    {
        m_listeners.Fire([this](IMapViewEvent* listener)
                         { (listener->*Notify)(m_sender, m_value); });
        return 0;
    }

private:
    CMapViewNotice(const ListenerSet<IMapViewEvent>& listeners, const void* sender, int32_t value)
        : m_listeners(listeners), m_sender(sender), m_value(value)
    {
    }

    const ListenerSet<IMapViewEvent>& m_listeners;
    const void* m_sender;
    const int32_t m_value;
};

} // namespace Cartela::Map::MapView
