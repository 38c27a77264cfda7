#pragma once

#include "cartela/CMapViewNotice.h"

namespace Cartela::Map::MapView
{

// The page's reachability test of the map service ended: 0 reached, 1 not.
using CEvent_GoogleMapConnect = CMapViewNotice<&IMapViewEvent::OnConnectResult>;

} // namespace Cartela::Map::MapView
