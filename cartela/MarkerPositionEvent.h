#pragma once

#include <cstdint>

#include "cartela/GeoPosition.h"

namespace Cartela::Map::Marker
{
class IMarker;
}

// Payload of IMarkerEvent::OnPositionChanged.
struct MarkerPositionEvent
{
    Cartela::Map::Marker::IMarker* marker = nullptr;
    GeoPosition position;
    // 2 after the user moved the marker on the page; after a revert the source reverted
    // to (0 file position, 1 assigned position).
    int32_t positionKind = 0;
    int32_t markerId = -1;
};
