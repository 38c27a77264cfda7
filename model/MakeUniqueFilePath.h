#pragma once
// Free names for copies: the path itself when nothing is there, else the first of
// "title(1).ext" to "title(32766).ext" in the same folder that is free. Used by the save
// of copies and the detail dialog's save-as.
#include "foundation/XpPathStatus.h"
#include "foundation/XpString.h"

// Empty when every candidate is taken. A candidate whose status cannot be asked for any
// reason other than "no such file" counts as taken, so nothing is ever put over a file
// that could not be seen.
XpString MakeUniqueFilePath(const XpString& path);

// The seam of the status query. Tests replace it to reach the far end of the numbering;
// null puts the file system's answer back.
using UniquePathStatusQuery = XpPathStatus (*)(const XpString& path);
void SetUniquePathStatusQueryForTest(UniquePathStatusQuery query);
