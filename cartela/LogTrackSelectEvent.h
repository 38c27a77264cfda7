#pragma once

#include <cstdint>

namespace Cartela::Map::LogTrack
{
class ILogTrack;
}

// Payload of ILogTrackEvent::OnSelected.
struct LogTrackSelectEvent
{
    Cartela::Map::LogTrack::ILogTrack* track = nullptr;
    uint8_t selected = 0;
    // 1 when the page is to bring the track into view; always 0 for a deselection.
    uint8_t scroll = 0;
    int32_t trackId = -1;
};
