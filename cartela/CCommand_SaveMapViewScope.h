#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Makes the page remember the area it shows now.
using CCommand_SaveMapViewScope = CPageCommand<&PageScript::SaveMapViewScope>;

} // namespace Cartela::Map::MapView
