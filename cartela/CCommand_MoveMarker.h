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

// Moves a marker.
class CCommand_MoveMarker : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CCommand_MoveMarker* Create(PageScript& script, int32_t id, const GeoPosition& position)
    {
        return new (std::nothrow) CCommand_MoveMarker(script, id, position);
    }

    int32_t Execute() override { return m_script.MoveMarker(m_id, m_position); }

private:
    CCommand_MoveMarker(PageScript& script, int32_t id, const GeoPosition& position)
        : m_script(script), m_id(id), m_position(position)
    {
    }

    PageScript& m_script;
    const int32_t m_id;
    const GeoPosition m_position;
};

} // namespace Cartela::Map::MapView
