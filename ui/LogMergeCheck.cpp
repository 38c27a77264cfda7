/*
 * Decides whether two logs may be joined and builds the question shown beforehand. Check works on
 * headers and sizes the caller supplies, stopping at the first failure; FileSize can provide those
 * sizes, and FormatQuestion fills in the two names.
 */
#include "ui/LogMergeCheck.h"

#include <cwchar>
#include <string>

#include <wx/string.h>

#include "foundation/XpPathStatus.h"
#include "model/LogHeader.h"
#include "shell/WxText.h"

XpString LogMergeCheck::Check(const LogHeader& a, const LogHeader& b, uint64_t sizeA,
                              uint64_t sizeB)
{
    if (wcscasecmp(a.firstLine, b.firstLine) != 0)
        return XpString(L"Errors/Normal/020MergeDifferentLog");
    if (a.bias != b.bias)
        return XpString(L"Errors/Normal/010MergeDifferentTimeZone");
    // Touching logs count as overlapping: b must start strictly after a ends.
    if (a.endTime >= b.startTime)
        return XpString(L"Errors/Normal/011MergeOverlapLogs");
    // Both sizes are far below the limit's overflow range only when checked one by one.
    if (sizeA > kMaxMergedBytes || sizeB > kMaxMergedBytes - sizeA)
        return XpString(L"Errors/Normal/012MergeTooLargeLogs");
    // Reached with a sum of exactly kMaxMergedBytes too: a sizeA of 5000000 leaves room for a
    // sizeB of 242880.
    return XpString();
}

uint64_t LogMergeCheck::FileSize(const XpString& path)
{
    const XpPathStatus status = XpGetPathStatus(path);
    return status.IsFile() ? static_cast<uint64_t>(status.size) : 0;
}

XpString LogMergeCheck::FormatQuestion(const XpString& text, const XpString& nameA,
                                       const XpString& nameB)
{
    wxString question = WxText::ToWx(text);
    question.Replace(wxT("'%1'"), WxText::ToWx(nameA));
    question.Replace(wxT("'%2'"), WxText::ToWx(nameB));
    return WxText::FromWx(question);
}
