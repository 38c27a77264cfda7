#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Shows or hides a track.
using CCommand_ShowLogTrack = CPageCommand<&PageScript::ShowLogTrack>;

} // namespace Cartela::Map::MapView
