/*
 * Asks the status query about the path and then numbered variants until one is reported as not
 * found. Nothing is created here, so the name is free only as of that query.
 */
#include "model/MakeUniqueFilePath.h"

#include "foundation/XpPath.h"

namespace
{

constexpr int kNumberLimit = 0x8000;

XpPathStatus FileSystemStatus(const XpString& path)
{
    return XpGetPathStatus(path);
}

} // namespace

XpString MakeUniqueFilePath(const XpString& path)
{
    return MakeUniqueFilePath(path, FileSystemStatus);
}

XpString MakeUniqueFilePath(const XpString& path, UniquePathStatusQuery query)
{
    XpString folder;
    XpString title;
    XpString extension;
    XpPathSplit(path, &folder, &title, &extension);
    XpString candidate = path;
    int n = 1;
    // The candidate lags n by one: n = 1 asks about the path itself, n = 32767 about number 32766.
    while (n < kNumberLimit)
    {
        if (query(candidate).failure == XpPathStatus::Failure::NotFound)
            return candidate;
        candidate.Format(L"%s%s(%d)%s", folder.GetString(), title.GetString(), n,
                         extension.GetString());
        ++n;
    }
    return XpString();
}
