#pragma once

#include <cstdint>

namespace Cartela::Map::MapView
{

// A rectangle in a window's client coordinates.
struct MapRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

} // namespace Cartela::Map::MapView
