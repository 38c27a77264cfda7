#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Makes the page ask again for the map tiles that failed to come.
using CCommand_RetryTiles = CPageCommand<&PageScript::RetryTiles>;

} // namespace Cartela::Map::MapView
