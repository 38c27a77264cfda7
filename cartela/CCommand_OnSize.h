#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "cartela/GeoPosition.h"
#include "cartela/ICommandImp.h"
#include "cartela/LogTrackInfo.h"
#include "cartela/MarkerCreateInfo.h"
#include "cartela/PageScript.h"

namespace Cartela::Map::MapView
{

// Fits the map to its window. Built with the rectangle's size + 2; the page hears one more.
class CCommand_OnSize : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CCommand_OnSize* Create(PageScript& script, int32_t width, int32_t height)
    {
        return new (std::nothrow) CCommand_OnSize(script, width, height);
    }

    int32_t Execute() override { return script_.ResizeMapView(width_ + 1, height_ + 1); }

private:
    CCommand_OnSize(PageScript& script, int32_t width, int32_t height)
        : script_(script), width_(width), height_(height)
    {
    }

    PageScript& script_;
    const int32_t width_;
    const int32_t height_;
};

} // namespace Cartela::Map::MapView
