#pragma once

#include "cartela/CPageCommand.h"

namespace Cartela::Map::MapView
{

// Restyles a marker for its status.
using CCommand_ChangeStatus = CPageCommand<&PageScript::ChangeMarkerStatus>;

} // namespace Cartela::Map::MapView
