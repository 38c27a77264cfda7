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
        listeners_.Fire([this](IMapViewEvent* listener) { (listener->*Notify)(sender_, value_); });
        return 0;
    }

private:
    CMapViewNotice(const ListenerSet<IMapViewEvent>& listeners, const void* sender, int32_t value)
        : listeners_(listeners), sender_(sender), value_(value)
    {
    }

    const ListenerSet<IMapViewEvent>& listeners_;
    const void* sender_;
    const int32_t value_;
};

} // namespace Cartela::Map::MapView
