#pragma once

#include "wirelane/WirelaneApi.h"

class IConnector;

class WIRELANE_API WirelaneMgr
{
public:
    // A new connector, or null when it cannot be made. End it with IConnector::Release.
    static IConnector* CreateConnector();
};
