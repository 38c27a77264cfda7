#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Moves a marker.
using CCommand_MoveMarker = CPageCommand<&PageScript::MoveMarker>;

} // namespace Cartela::Map::MapView
