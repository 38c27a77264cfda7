#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Draws a track from its encoded polyline.
using CCommand_CreateLogTrack = CPageCommand<&PageScript::CreateLogTrack>;

} // namespace Cartela::Map::MapView
