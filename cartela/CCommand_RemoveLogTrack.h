#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Takes a track off the page.
using CCommand_RemoveLogTrack = CPageCommand<&PageScript::DeleteLogTrack>;

} // namespace Cartela::Map::MapView
