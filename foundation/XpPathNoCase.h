#pragma once
// Names that cameras and card readers write ("MODELCFG.IND", "DATA/sysref") are matched
// without regard to case, as the file systems of their home platform do. A lookup takes
// the exact name when it exists and otherwise falls back to a scan of the folder for a
// name that differs only in case; the first such name in sorted order wins.

#include "foundation/XpString.h"

// The path with its last level replaced by the name that exists on disk; the path as
// given when no entry matches.
XpString XpPathResolveNoCase(const XpString& path);

// The folder joined with a relative path of one or more levels ("DATA/sysref"), each
// level looked up as above; levels that do not exist are joined as given.
XpString XpPathCombineNoCase(const XpString& folder, const XpString& relative);
