#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Selects or deselects a marker, bringing it into view when asked.
using CCommand_SelectMarker = CPageCommand<&PageScript::SelectMarker>;

} // namespace Cartela::Map::MapView
