/*
 * Finds the spelling a name has on disk when only its case is in doubt. XpPathCombineNoCase walks
 * a relative path level by level and hands each joined level to XpPathResolveNoCase, so a folder's
 * real spelling is settled before its contents are searched. The folder is listed only when the
 * exact name does not exist.
 */
#include "foundation/XpPathNoCase.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"

namespace
{

bool Exists(const XpString& path)
{
    struct stat info
    {
    };
    return XpFileSys::StatNoFollow(XpFileSys::Native(path), &info) == 0;
}

// The entry of `folder` whose name equals `name` without regard to case.
XpString FindNoCase(const XpString& folder, const XpString& name)
{
    std::vector<std::string> names;
    if (XpFileSys::ListNames(XpFileSys::Native(folder.IsEmpty() ? XpString(L".") : folder),
                             &names) != 0)
        return XpString();
    // The system lists names in no fixed order; sorting makes the choice repeatable when several
    // names differ only in case.
    std::sort(names.begin(), names.end());
    for (const std::string& candidate : names)
    {
        const XpString wide = XpFileSys::FromNative(candidate.c_str());
        if (wide.CompareNoCase(name.GetString()) == 0)
            return wide;
    }
    return XpString();
}

} // namespace

XpString XpPathResolveNoCase(const XpString& path)
{
    if (path.IsEmpty() || Exists(path))
        return path;
    const XpString name = XpPathGetFileName(path);
    if (name.IsEmpty())
        return path;
    const int slash = path.ReverseFind(XP_PATH_SEPARATOR);
    // "/x" has its slash at 0 and keeps that one character as its folder, "a/x" gives "a", and a
    // bare name gives an empty folder, which FindNoCase lists as ".".
    const XpString folder = slash < 0 ? XpString() : path.Left(slash == 0 ? 1 : slash);
    const XpString found = FindNoCase(folder, name);
    if (found.IsEmpty())
        return path;
    return folder.IsEmpty() ? found : XpPathCombine(folder, found);
}

XpString XpPathCombineNoCase(const XpString& folder, const XpString& relative)
{
    XpString result = folder;
    int start = 0;
    const int length = relative.GetLength();
    while (start < length)
    {
        int end = relative.Find(XP_PATH_SEPARATOR, start);
        if (end < 0)
            end = length;
        // "DATA/sysref" gives "DATA" (0 to 4), then "sysref" (5 to 11). Doubled or leading
        // separators make end equal start and add no level.
        if (end > start)
            result = XpPathResolveNoCase(XpPathCombine(result, relative.Mid(start, end - start)));
        start = end + 1;
    }
    return result;
}
