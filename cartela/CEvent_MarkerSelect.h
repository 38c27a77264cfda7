#pragma once

#include "cartela/CMarker.h"
#include "cartela/CObjectEvent.h"
#include "cartela/IMarkerEvent.h"

namespace Cartela::Map::Marker
{

// A marker was selected or deselected.
using CEvent_MarkerSelect = CObjectEvent<CMarker, &IMarkerEvent::OnSelected>;

} // namespace Cartela::Map::Marker
