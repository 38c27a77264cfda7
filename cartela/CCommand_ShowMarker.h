#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Shows or hides a marker.
using CCommand_ShowMarker = CPageCommand<&PageScript::ShowMarker>;

} // namespace Cartela::Map::MapView
