#pragma once
// Free names for copies: the path itself when nothing is there, else the first of
// "title(1).ext" to "title(32766).ext" in the same folder that is free. Used by the save
// of copies and the detail dialog's save-as.
#include <functional>

#include "foundation/XpPathStatus.h"
#include "foundation/XpString.h"

// The status query the search asks about each candidate; a candidate it reports as not
// found is taken.
using UniquePathStatusQuery = std::function<XpPathStatus(const XpString& path)>;

// Empty when every candidate is taken. A candidate whose status cannot be asked for any
// reason other than "no such file" counts as taken, so nothing is ever put over a file
// that could not be seen.
XpString MakeUniqueFilePath(const XpString& path);
// The same with the status taken from `query` (tests reach the far end of the numbering;
// the log import takes a name that already holds the same log).
XpString MakeUniqueFilePath(const XpString& path, UniquePathStatusQuery query);
