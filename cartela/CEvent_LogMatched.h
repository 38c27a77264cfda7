#pragma once

#include "cartela/CLogTrack.h"
#include "cartela/CObjectEvent.h"
#include "cartela/ILogTrackEvent.h"

namespace Cartela::Map::LogTrack
{

// A log track got its first marker or lost its last one.
using CEvent_LogMatched = CObjectEvent<CLogTrack, &ILogTrackEvent::OnMatched>;

} // namespace Cartela::Map::LogTrack
