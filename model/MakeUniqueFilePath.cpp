#include "model/MakeUniqueFilePath.h"

#include <atomic>

#include "foundation/XpPath.h"

namespace
{

constexpr int kNumberLimit = 0x8000;

std::atomic<UniquePathStatusQuery> g_query{nullptr};

XpPathStatus QueryStatus(const XpString& path)
{
    const UniquePathStatusQuery query = g_query.load();
    return query != nullptr ? query(path) : XpGetPathStatus(path);
}

} // namespace

void SetUniquePathStatusQueryForTest(UniquePathStatusQuery query)
{
    g_query.store(query);
}

XpString MakeUniqueFilePath(const XpString& path)
{
    XpString folder;
    XpString title;
    XpString extension;
    XpPathSplit(path, &folder, &title, &extension);
    XpString candidate = path;
    int n = 1;
    while (n < kNumberLimit)
    {
        if (QueryStatus(candidate).failure == XpPathStatus::Failure::NotFound)
            return candidate;
        candidate.Format(L"%s%s(%d)%s", folder.GetString(), title.GetString(), n,
                         extension.GetString());
        ++n;
    }
    return XpString();
}
