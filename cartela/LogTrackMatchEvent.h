#pragma once

#include <cstdint>

namespace Cartela::Map::LogTrack
{
class ILogTrack;
}

// Payload of ILogTrackEvent::OnMatched.
struct LogTrackMatchEvent
{
    Cartela::Map::LogTrack::ILogTrack* track = nullptr;
    // 1 when the first marker was linked, 0 when the last one was unlinked.
    int32_t matched = 0;
    int32_t trackId = -1;
};
