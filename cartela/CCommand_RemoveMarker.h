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

// Takes a marker off the page.
class CCommand_RemoveMarker : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CCommand_RemoveMarker* Create(PageScript& script, int32_t id)
    {
        return new (std::nothrow) CCommand_RemoveMarker(script, id);
    }

    int32_t Execute() override { return m_script.DeleteMarker(m_id); }

private:
    CCommand_RemoveMarker(PageScript& script, int32_t id) : m_script(script), m_id(id) {}

    PageScript& m_script;
    const int32_t m_id;
};

} // namespace Cartela::Map::MapView
