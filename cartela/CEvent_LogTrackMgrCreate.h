#pragma once

#include <new>
#include <utility>

#include "cartela/CLogTrack.h"
#include "cartela/CRefPtr.h"
#include "cartela/IFCommand.h"
#include "cartela/ILogTrackManagerEvent.h"
#include "cartela/ListenerSet.h"

namespace Cartela::Map::LogTrack
{

// A log track was created. The manager's listener set lives as long as the engine, which
// stops the event thread before it goes; the track is held until the event has run.
class CEvent_LogTrackMgrCreate : public IFCommand
{
public:
    static CEvent_LogTrackMgrCreate* Create(const ListenerSet<ILogTrackManagerEvent>& listeners,
                                            const void* sender, CRefPtr<CLogTrack> track)
    {
        return new (std::nothrow) CEvent_LogTrackMgrCreate(listeners, sender, std::move(track));
    }

    int32_t Execute() override
    {
        listeners_.Fire([this](ILogTrackManagerEvent* listener)
                        { listener->OnLogTrackCreated(sender_, track_.Get()); });
        return 0;
    }

private:
    CEvent_LogTrackMgrCreate(const ListenerSet<ILogTrackManagerEvent>& listeners,
                             const void* sender, CRefPtr<CLogTrack> track)
        : listeners_(listeners), sender_(sender), track_(std::move(track))
    {
    }

    const ListenerSet<ILogTrackManagerEvent>& listeners_;
    const void* sender_;
    CRefPtr<CLogTrack> track_;
};

} // namespace Cartela::Map::LogTrack
