#pragma once

#include "cartela/CartelaApi.h"

namespace Cartela::Map
{

class IMapEngine;

// The library's only entry point.
class CARTELA_API CMapEngineCreator
{
public:
    CMapEngineCreator() = default;
    ~CMapEngineCreator() = default;
    CMapEngineCreator& operator=(const CMapEngineCreator&) { return *this; }

    // A new engine, or null when it cannot be made.
    static IMapEngine* CreateEngine();
};

} // namespace Cartela::Map
