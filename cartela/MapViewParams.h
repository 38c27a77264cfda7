#pragma once

#include <cstdint>
#include <string>

#include "cartela/MapRect.h"

class wxWindow;

namespace Cartela::Map::MapView
{

// What the main program's map pane gives IMapManager::Create; copied whole.
struct MapViewParams
{
    // The window inside which both views are made (the map pane's placeholder).
    wxWindow* parent = nullptr;
    // The map pane's parent; kept, not otherwise used.
    wxWindow* owner = nullptr;
    MapRect rectangle;
    // Address of the map page; loaded by IMapManager::Navigate, not read here.
    std::wstring mapPage;
    std::wstring guidePage;
    std::wstring reservedText;
    // Handed unchanged to the page once it has loaded.
    std::wstring pageTexts;
    int32_t reserved = 0;
};

} // namespace Cartela::Map::MapView
