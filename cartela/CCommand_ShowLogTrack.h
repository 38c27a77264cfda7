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

// Shows or hides a track.
class CCommand_ShowLogTrack : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CCommand_ShowLogTrack* Create(PageScript& script, int32_t id, bool show)
    {
        return new (std::nothrow) CCommand_ShowLogTrack(script, id, show);
    }

    int32_t Execute() override { return m_script.ShowLogTrack(m_id, m_show); }

private:
    CCommand_ShowLogTrack(PageScript& script, int32_t id, bool show)
        : m_script(script), m_id(id), m_show(show)
    {
    }

    PageScript& m_script;
    const int32_t m_id;
    const bool m_show;
};

} // namespace Cartela::Map::MapView
