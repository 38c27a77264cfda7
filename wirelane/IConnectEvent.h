#pragma once
// Changes of the monitored connection state; called on the connector's monitor thread.

#include <cstdint>

class IConnectEvent
{
public:
    virtual ~IConnectEvent() = default;
    virtual void OnConnected(int32_t reserved) = 0;
    virtual void OnDisconnected(int32_t reserved) = 0;
};
