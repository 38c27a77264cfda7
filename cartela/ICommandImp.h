#pragma once

#include "cartela/IFCommand.h"

namespace Cartela::Map::MapView
{

// A call into the map page, run on the view thread and deleted by whoever runs it.
class ICommandImp : public IFCommand
{
};

} // namespace Cartela::Map::MapView
