#pragma once

#include "cartela/CMapViewNotice.h"

namespace Cartela::Map::MapView
{

// The page reported a navigation.
using CEvent_MapViewNavigate = CMapViewNotice<&IMapViewEvent::OnNavigate>;

} // namespace Cartela::Map::MapView
