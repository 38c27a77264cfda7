#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Takes a marker off the page.
using CCommand_RemoveMarker = CPageCommand<&PageScript::DeleteMarker>;

} // namespace Cartela::Map::MapView
