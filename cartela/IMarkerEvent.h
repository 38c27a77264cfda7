#pragma once

#include "cartela/CartelaApi.h"
#include "cartela/MarkerPositionEvent.h"
#include "cartela/MarkerSelectEvent.h"

namespace Cartela::Map::Marker
{

// Listener of one marker. The sender is null when the main program caused the change
// and the view object when the user did it on the page. Payloads are valid for the call
// only: a listener copies what it keeps.
class CARTELA_API IMarkerEvent
{
public:
    virtual ~IMarkerEvent() = default;
    virtual void OnPositionChanged(const void* sender, const MarkerPositionEvent* event) = 0;
    // Never fired by the library.
    virtual void OnStatusChanged(const void* /*sender*/, const void* /*payload*/) {}
    virtual void OnSelected(const void* sender, const MarkerSelectEvent* event) = 0;
    // Never fired by the library.
    virtual void OnReserved4(const void* /*sender*/, const void* /*payload*/) {}
};

} // namespace Cartela::Map::Marker
