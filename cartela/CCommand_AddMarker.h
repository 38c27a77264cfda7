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

// Places a marker; info.filePosition holds the position to show, current marks the hidden current
// marker.
class CCommand_AddMarker : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CCommand_AddMarker* Create(PageScript& script, const MarkerCreateInfo& info,
                                      uint8_t placed, bool current)
    {
        return new (std::nothrow) CCommand_AddMarker(script, info, placed, current);
    }

    int32_t Execute() override
    {
        return script_.CreateMarker(info_.id, info_.filePosition, info_.status, current_);
    }

private:
    CCommand_AddMarker(PageScript& script, const MarkerCreateInfo& info, uint8_t placed,
                       bool current)
        : script_(script), info_(info), placed_(placed), current_(current)
    {
    }

    PageScript& script_;
    const MarkerCreateInfo info_;
    // Always 1; carried for the record.
    const uint8_t placed_;
    const bool current_;
};

} // namespace Cartela::Map::MapView
