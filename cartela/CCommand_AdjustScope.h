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

// Brings an area (arc-minutes) into view.
class CCommand_AdjustScope : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CCommand_AdjustScope* Create(PageScript& script, const GeoPosition& northWest,
                                        const GeoPosition& southEast)
    {
        return new (std::nothrow) CCommand_AdjustScope(script, northWest, southEast);
    }

    int32_t Execute() override { return m_script.AdjustMapViewScope(m_northWest, m_southEast); }

private:
    CCommand_AdjustScope(PageScript& script, const GeoPosition& northWest,
                         const GeoPosition& southEast)
        : m_script(script), m_northWest(northWest), m_southEast(southEast)
    {
    }

    PageScript& m_script;
    const GeoPosition m_northWest;
    const GeoPosition m_southEast;
};

} // namespace Cartela::Map::MapView
