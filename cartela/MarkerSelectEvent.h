#pragma once

#include <cstdint>

namespace Cartela::Map::Marker
{
class IMarker;
}

// Payload of IMarkerEvent::OnSelected.
struct MarkerSelectEvent
{
    Cartela::Map::Marker::IMarker* marker = nullptr;
    int32_t markerId = -1;
    uint8_t selected = 0;
    // 1 when the page is to bring the marker into view; always 0 for a deselection.
    uint8_t scroll = 0;
};
