#include "freshet/FreshetMgr.h"

#include "foundation/XpReportSwallowed.h"
#include "freshet/CFreshet.h"

IFreshet* FreshetMgr::CreateFreshet()
{
    // Nothing may leave the library as an exception.
    try
    {
        return new CFreshet();
    }
    catch (...)
    {
        XpReportSwallowed("template updater creation");
        return nullptr;
    }
}
