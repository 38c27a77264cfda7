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

// Draws a track from its encoded polyline.
class CCommand_CreateLogTrack : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CCommand_CreateLogTrack* Create(PageScript& script, const LogTrackInfo& info)
    {
        return new (std::nothrow) CCommand_CreateLogTrack(script, info);
    }

    int32_t Execute() override { return m_script.CreateLogTrack(m_info); }

private:
    CCommand_CreateLogTrack(PageScript& script, const LogTrackInfo& info)
        : m_script(script), m_info(info)
    {
    }

    PageScript& m_script;
    const LogTrackInfo m_info;
};

} // namespace Cartela::Map::MapView
