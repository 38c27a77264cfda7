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
        m_owner->Listeners().Fire([this](Listener* listener)
                                  { (listener->*Notify)(m_sender, &m_payload); });
        return 0;
    }

private:
    CObjectEvent(CRefPtr<Object> owner, const void* sender, const Payload& payload)
        : m_owner(std::move(owner)), m_sender(sender), m_payload(payload)
    {
    }

    // Keeps the object, and with it its listener set, alive until the event has run.
    CRefPtr<Object> m_owner;
    const void* m_sender;
    Payload m_payload;
};

} // namespace Cartela::Map
