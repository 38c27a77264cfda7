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

// Makes the page remember the area it shows now.
class CCommand_SaveMapViewScope : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CCommand_SaveMapViewScope* Create(PageScript& script)
    {
        return new (std::nothrow) CCommand_SaveMapViewScope(script);
    }

    int32_t Execute() override { return m_script.SaveMapViewScope(); }

private:
    CCommand_SaveMapViewScope(PageScript& script) : m_script(script) {}

    PageScript& m_script;
};

} // namespace Cartela::Map::MapView
