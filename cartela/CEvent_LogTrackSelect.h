#pragma once

#include "cartela/CLogTrack.h"
#include "cartela/CObjectEvent.h"
#include "cartela/ILogTrackEvent.h"

namespace Cartela::Map::LogTrack
{

// A log track was selected or deselected.
using CEvent_LogTrackSelect = CObjectEvent<CLogTrack, &ILogTrackEvent::OnSelected>;

} // namespace Cartela::Map::LogTrack
