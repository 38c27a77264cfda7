#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Brings an area (arc-minutes) into view.
using CCommand_AdjustScope = CPageCommand<&PageScript::AdjustMapViewScope>;

} // namespace Cartela::Map::MapView
