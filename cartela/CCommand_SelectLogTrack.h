#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Selects or deselects a track, bringing it into view when asked.
using CCommand_SelectLogTrack = CPageCommand<&PageScript::SelectLogTrack>;

} // namespace Cartela::Map::MapView
