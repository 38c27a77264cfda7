#pragma once
// Names a log that an import turned away on the diagnostic output, with the reason the
// file gives when it is looked at again: the user's box names the file, this says what to
// look for in it.
#include <string>

#include "foundation/XpString.h"

// The reason as one clause, e.g. "line 1 is not a log header".
std::string DescribeLogRefusal(const XpString& path);
// Writes "trailmark: the log PATH was not imported: REASON" to the diagnostic output.
void ReportRefusedLog(const XpString& path);
