#pragma once

#include <cstdint>

namespace Cartela::Map::LogTrack
{

// What the page handlers and the marker manager ask of the log-track manager.
class IInternalLogTrackManager
{
public:
    virtual ~IInternalLogTrackManager() = default;
    // select with an id that names no track deselects the selected track.
    virtual void SetLogTrackSelection(const void* sender, int32_t id, bool select, bool scroll) = 0;
    // The map page has just loaded: every track that found no page when its first
    // marker was linked goes on it now.
    virtual void PlaceWaitingTracks() = 0;
};

} // namespace Cartela::Map::LogTrack
