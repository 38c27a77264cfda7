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
        return m_script.CreateMarker(m_info.id, m_info.filePosition, m_info.status, m_current);
    }

private:
    CCommand_AddMarker(PageScript& script, const MarkerCreateInfo& info, uint8_t placed,
                       bool current)
        : m_script(script), m_info(info), m_placed(placed), m_current(current)
    {
    }

    PageScript& m_script;
    const MarkerCreateInfo m_info;
    // Always 1; carried for the record.
    const uint8_t m_placed;
    const bool m_current;
};

} // namespace Cartela::Map::MapView
