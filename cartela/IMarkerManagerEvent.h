#pragma once

#include "cartela/CartelaApi.h"

namespace Cartela::Map::Marker
{

class IMarker;

// Listener of the marker manager. Creation arrives on the library's event thread;
// removals arrive on the thread that removes, before the marker goes.
class CARTELA_API IMarkerManagerEvent
{
public:
    virtual ~IMarkerManagerEvent() = default;
    virtual void OnMarkerCreated(const void* sender, IMarker* marker) = 0;
    virtual void OnMarkerRemoved(const void* sender, IMarker* marker) = 0;
    virtual void OnAllMarkersRemoved(const void* sender) = 0;
};

} // namespace Cartela::Map::Marker
