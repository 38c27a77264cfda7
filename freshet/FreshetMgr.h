#pragma once

#include "freshet/FreshetApi.h"

class IFreshet;

class FRESHET_API FreshetMgr
{
public:
    // A new update engine, or null when it cannot be made. End it with IFreshet::Release.
    static IFreshet* CreateFreshet();
    FreshetMgr& operator=(const FreshetMgr&) = default;
};
