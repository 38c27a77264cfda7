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

// Restyles a marker for its status.
class CCommand_ChangeStatus : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CCommand_ChangeStatus* Create(PageScript& script, int32_t id, int32_t status)
    {
        return new (std::nothrow) CCommand_ChangeStatus(script, id, status);
    }

    int32_t Execute() override { return m_script.ChangeMarkerStatus(m_id, m_status); }

private:
    CCommand_ChangeStatus(PageScript& script, int32_t id, int32_t status)
        : m_script(script), m_id(id), m_status(status)
    {
    }

    PageScript& m_script;
    const int32_t m_id;
    const int32_t m_status;
};

} // namespace Cartela::Map::MapView
