/*
 * Loads the mount table afresh on every call, so a card mounted since the last call is seen.
 */
#include "foundation/XpPathRoot.h"

#include "foundation/XpFileSys.h"
#include "foundation/XpMountTable.h"

XpString XpPathGetRoot(const XpString& path)
{
    XpMountTable table;
    if (XpFailed(table.Load()))
        return XpString();
    const XpMountEntry* entry = table.FindEnclosing(path);
    return entry == nullptr ? XpString() : XpFileSys::FromNative(entry->mountPoint.c_str());
}
