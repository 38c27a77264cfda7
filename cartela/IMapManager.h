#pragma once

#include <cstdint>
#include <string>

#include "cartela/CartelaApi.h"
#include "cartela/MapRect.h"
#include "cartela/MapViewParams.h"

namespace Cartela::Map::MapView
{

class IMapViewEvent;

// The map and guide views. The view numbers are 1 the guide view and 2 the map view.
class CARTELA_API IMapManager
{
public:
    virtual ~IMapManager() = default;
    virtual int32_t Create(const MapViewParams* params) = 0;
    // kind 1: nothing; 2: load pages[0] into the map view unless it is loaded.
    virtual int32_t Navigate(const std::wstring pages[2], int32_t kind) = 0;
    virtual int32_t ShowView(int32_t view) = 0;
    virtual int32_t ShowMessage(const wchar_t* text, bool show) = 0;
    virtual int32_t Move(const MapRect* rect) = 0;
    virtual int32_t Redraw() = 0;
    virtual int32_t GetVisibleView(int32_t* view) = 0;
    virtual int32_t AddListener(IMapViewEvent* listener) = 0;
    virtual int32_t RemoveListener(IMapViewEvent* listener) = 0;
    // Markers and log tracks currently on the page; either pointer may be null.
    virtual int32_t GetItemCounts(int32_t* markers, int32_t* logTracks) = 0;
};

} // namespace Cartela::Map::MapView
