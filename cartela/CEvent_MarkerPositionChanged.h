#pragma once

#include "cartela/CMarker.h"
#include "cartela/CObjectEvent.h"
#include "cartela/IMarkerEvent.h"

namespace Cartela::Map::Marker
{

// A marker moved on the page or was reverted.
using CEvent_MarkerPositionChanged = CObjectEvent<CMarker, &IMarkerEvent::OnPositionChanged>;

} // namespace Cartela::Map::Marker
