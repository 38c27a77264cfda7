#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "cartela/CRefPtr.h"
#include "cartela/IFCommand.h"

namespace Cartela::Map
{

// An event of one map object (a marker or a log track), told to that object's listeners
// with a copy of what happened.
template <class Object, auto Notify> class CObjectEvent;

template <class Object, class Listener, class Payload,
          void (Listener::*Notify)(const void*, const Payload*)>
class CObjectEvent<Object, Notify> : public IFCommand
{
public:
    // Null when it cannot be allocated; the event then is not posted.
    static CObjectEvent* Create(CRefPtr<Object> owner, const void* sender, const Payload& payload)
    {
        return new (std::nothrow) CObjectEvent(std::move(owner), sender, payload);
    }

    int32_t Execute() override
    {
        owner_->Listeners().Fire([this](Listener* listener)
                                 { (listener->*Notify)(sender_, &payload_); });
        return 0;
    }

private:
    CObjectEvent(CRefPtr<Object> owner, const void* sender, const Payload& payload)
        : owner_(std::move(owner)), sender_(sender), payload_(payload)
    {
    }

    // Keeps the object, and with it its listener set, alive until the event has run.
    CRefPtr<Object> owner_;
    const void* sender_;
    Payload payload_;
};

} // namespace Cartela::Map
