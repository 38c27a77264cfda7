#pragma once

namespace Cartela::Map::MapView
{

// Called on the view thread when it starts, before it serves any window.
class IThreadMonitor
{
public:
    virtual ~IThreadMonitor() = default;
    virtual void OnThreadInit() = 0;
    virtual void Reserved2() {}
    virtual void Reserved3() {}
};

} // namespace Cartela::Map::MapView
