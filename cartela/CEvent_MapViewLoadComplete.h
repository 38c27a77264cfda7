#pragma once

#include "cartela/CMapViewNotice.h"

namespace Cartela::Map::MapView
{

// The map page reported its load.
using CEvent_MapViewLoadComplete = CMapViewNotice<&IMapViewEvent::OnLoadComplete>;

} // namespace Cartela::Map::MapView
