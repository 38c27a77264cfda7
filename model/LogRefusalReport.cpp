/*
 * Works out a refusal by examining the file again, from its existence over its header to its
 * content, and returns the first reason found. The answer therefore describes the file as it is
 * now, which may differ from what the import saw.
 */
#include "model/LogRefusalReport.h"

#include <cstdio>

#include "foundation/XpPathStatus.h"
#include "model/LogFileCheck.h"
#include "model/LogReadReport.h"

std::string DescribeLogRefusal(const XpString& path)
{
    if (!XpGetPathStatus(path).Exists())
        return "the file cannot be found";
    const int kind = ProbeLogHeader(path);
    if (kind == kLogHeaderDenied)
        return LogReadReport{LogReadStop::CannotOpen, 0, LogReadReport::kNoField}.Describe();
    if (kind == kLogHeaderNone)
        return LogReadReport{LogReadStop::NoHeader, 1, LogReadReport::kNoField}.Describe();
    LogHeader header;
    const HRESULT checked = CheckLogFile(path, &header);
    if (checked == E_INVALIDARG)
        return "it holds no RMC sentence to take its times from";
    // Access can be lost between the header probe and this check, so denial is handled a second
    // time.
    if (checked == E_ACCESSDENIED)
        return LogReadReport{LogReadStop::CannotOpen, 0, LogReadReport::kNoField}.Describe();
    return "the log list does not take it";
}

void ReportRefusedLog(const XpString& path)
{
    std::fprintf(stderr, "trailmark: the log %s was not imported: %s\n",
                 path.ToNarrow().GetString(), DescribeLogRefusal(path).c_str());
}
