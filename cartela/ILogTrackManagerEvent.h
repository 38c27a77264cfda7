#pragma once

#include "cartela/CartelaApi.h"

namespace Cartela::Map::LogTrack
{

class ILogTrack;

// Listener of the log-track manager. Creation arrives on the library's event thread;
// removal on the thread that removes, before the track goes.
class CARTELA_API ILogTrackManagerEvent
{
public:
    virtual ~ILogTrackManagerEvent() = default;
    virtual void OnLogTrackCreated(const void* sender, ILogTrack* track) = 0;
    virtual void OnLogTrackRemoved(const void* sender, ILogTrack* track) = 0;
};

} // namespace Cartela::Map::LogTrack
