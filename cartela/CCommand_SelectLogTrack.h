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

// Selects or deselects a track, bringing it into view when asked.
class CCommand_SelectLogTrack : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CCommand_SelectLogTrack* Create(PageScript& script, int32_t id, bool select, bool scroll)
    {
        return new (std::nothrow) CCommand_SelectLogTrack(script, id, select, scroll);
    }

    int32_t Execute() override { return m_script.SelectLogTrack(m_id, m_select, m_scroll); }

private:
    CCommand_SelectLogTrack(PageScript& script, int32_t id, bool select, bool scroll)
        : m_script(script), m_id(id), m_select(select), m_scroll(scroll)
    {
    }

    PageScript& m_script;
    const int32_t m_id;
    const bool m_select;
    const bool m_scroll;
};

} // namespace Cartela::Map::MapView
