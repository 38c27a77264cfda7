/*
 * Finds a path not yet in use by asking for the status of the wanted path, then of numbered
 * variants. The status comes from stat unless a replacement query is set. Nothing is created, so
 * the name is not reserved.
 */
#include "ui/MakeUniqueFilePath.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"

namespace {

constexpr int kNumberLimit = 0x8000;

int StatusOf(const XpString& path)
{
    struct stat status {};
    return ::stat(XpFileSys::Native(path).c_str(), &status) == 0 ? 0 : errno;
}

std::atomic<UniquePathStatusQuery> g_query{nullptr};

int QueryStatus(const XpString& path)
{
    const UniquePathStatusQuery query = g_query.load();
    return query != nullptr ? query(path) : StatusOf(path);
}

} // namespace

void SetUniquePathStatusQueryForTest(UniquePathStatusQuery query) { g_query.store(query); }

XpString MakeUniqueFilePath(const XpString& path)
{
    XpString folder;
    XpString title;
    XpString extension;
    XpPathSplit(path, &folder, &title, &extension);
    XpString candidate = path;
    int n = 1;
    while (n < kNumberLimit) {
        // Only ENOENT proves a name free; any other error, such as EACCES, counts as taken.
        if (QueryStatus(candidate) == ENOENT)
            return candidate;
        // Numbers the original title, giving a(1).jpg, then a(2).jpg.
        candidate.Format(L"%s%s(%d)%s", folder.GetString(), title.GetString(), n, extension.GetString());
        ++n;
    }
    return XpString();
}
