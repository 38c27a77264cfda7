#include "cartela/CMapEngineCreator.h"

#include <new>

#include "cartela/CMapEngine.h"
#include "foundation/XpReportSwallowed.h"

namespace Cartela::Map
{

IMapEngine* CMapEngineCreator::CreateEngine()
{
    // Nothing may leave the library as an exception.
    try
    {
        return new (std::nothrow) CMapEngine();
    }
    catch (...)
    {
        XpReportSwallowed("map engine creation");
        return nullptr;
    }
}

} // namespace Cartela::Map
