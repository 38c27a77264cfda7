#pragma once

#include <cstdint>

#include "cartela/CartelaApi.h"
#include "cartela/LogTrackMatchEvent.h"
#include "cartela/LogTrackSelectEvent.h"

namespace Cartela::Map::LogTrack
{

// Listener of one log track. OnMatched and OnSelected arrive on the library's event
// thread, OnTimeOffsetChanged on the thread that changes the offset.
class CARTELA_API ILogTrackEvent
{
public:
    virtual ~ILogTrackEvent() = default;
    virtual void OnMatched(const void* sender, const LogTrackMatchEvent* event) = 0;
    virtual void OnSelected(const void* sender, const LogTrackSelectEvent* event) = 0;
    virtual void OnTimeOffsetChanged(const void* sender, int32_t oldOffset, int32_t newOffset) = 0;
};

} // namespace Cartela::Map::LogTrack
