/*
 * Lists folders and reports their times, flags and disk space. An enumeration runs BeginEnum, then
 * NextEntry until it returns null, then EndEnum; BeginEnum reads and sorts all names at once, so
 * later changes on the disk do not alter the list. The enumeration state lives in find_, which is
 * empty outside a run. The space queries share one statvfs call, while the cluster size is kept
 * after the first query.
 */
#include "foundation/XpDir.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <strings.h>

#include "foundation/XpFile.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"

namespace
{

constexpr unsigned kDefaultClusterSize = 4096;

// Ignores case first, then compares bytes, so names that differ only in case, such as README and
// Readme, still have a fixed order.
bool EntryBefore(const std::string& a, const std::string& b)
{
    const int folded = ::strcasecmp(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
}

XpString EntryPath(const XpString& folder, const std::string& name)
{
    return XpPathCombine(folder, XpFileSys::FromNative(name.c_str()));
}

} // namespace

XpDir::XpDir(const XpString& path)
{
    XpAbstractFSObj::SetPath(path);
}

XpDir::~XpDir() = default;

XpString XpDir::GetName() const
{
    return XpPathGetFileTitle(path_);
}

XpError XpDir::GetTimes(XpDateTime* creation, XpDateTime* modification, XpDateTime* access)
{
    const std::string native = XpFileSys::Native(path_);
    struct stat info
    {
    };
    if (XpFileSys::Stat(native, &info) != 0)
        return XP_E_FILE_NOT_FOUND;
    if (creation != nullptr)
    {
        // Starts as the modification time, which is reported if BirthTime leaves the value alone.
        struct timespec birth = info.st_mtim;
        XpFileSys::BirthTime(native, -1, &birth);
        *creation = XpDateTime::FromTime64(birth.tv_sec);
    }
    if (modification != nullptr)
        *modification = XpDateTime::FromTime64(info.st_mtim.tv_sec);
    if (access != nullptr)
        *access = XpDateTime::FromTime64(info.st_atim.tv_sec);
    return XP_S_OK;
}

bool XpDir::IsReadOnly()
{
    struct stat info
    {
    };
    return XpFileSys::Stat(XpFileSys::Native(path_), &info) == 0 &&
           XpFileSys::IsReadOnlyMode(info.st_mode);
}

bool XpDir::IsHidden()
{
    const XpString name = XpPathGetFileName(path_);
    return !name.IsEmpty() && name[0] == L'.';
}

XpError XpDir::BeginEnum(int filter, const XpString& pattern)
{
    // Dropping the old state first means that after a failed listing NextEntry returns null and
    // EndEnum reports XP_E_INVALID_STATE, rather than going on with the previous run.
    find_.reset();
    filter_ = filter;
    pattern_ = pattern;
    patternLength_ = pattern.GetLength();
    const std::string native = XpFileSys::Native(path_);
    std::vector<std::string> names;
    if (int failure = XpFileSys::ListNames(native, &names))
        return XpFileSys::ErrorOf(failure, native);
    std::sort(names.begin(), names.end(), EntryBefore);
    auto state = std::make_unique<FindState>();
    for (const std::string& name : names)
    {
        // Links count as what they point to; a broken link counts as a file.
        struct stat info
        {
        };
        const bool isFolder =
            ::stat((native + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        state->entries.push_back(Entry{name, isFolder});
    }
    find_ = std::move(state);
    SkipToMatch();
    return XP_S_OK;
}

// Leaves next at an entry that passes the filter, or at the end. BeginEnum and NextEntry both
// finish with it, so NextEntry can take the entry at next without testing it. Needs find_ to be
// set.
void XpDir::SkipToMatch()
{
    while (find_->next < find_->entries.size())
    {
        const Entry& entry = find_->entries[find_->next];
        if (MatchFilter(entry.isFolder, XpFileSys::FromNative(entry.name.c_str())))
            return;
        ++find_->next;
    }
}

// Returns null both at the end of the list and when no enumeration is running.
XpSharedPtr<XpAbstractFSObj> XpDir::NextEntry()
{
    if (!find_ || find_->next >= find_->entries.size())
        return XpSharedPtr<XpAbstractFSObj>();
    const Entry& entry = find_->entries[find_->next];
    const XpString path = EntryPath(path_, entry.name);
    // The casts give both branches the one type that the conditional operator needs.
    XpSharedPtr<XpAbstractFSObj> object(entry.isFolder
                                            ? static_cast<XpAbstractFSObj*>(new XpDir(path))
                                            : static_cast<XpAbstractFSObj*>(new XpFile(path)));
    ++find_->next;
    SkipToMatch();
    return object;
}

XpError XpDir::EndEnum()
{
    if (!find_)
        return XP_E_INVALID_STATE;
    // Besides the state, the filter goes back to folders and files and the pattern to empty, so
    // nothing of this run carries over.
    find_.reset();
    filter_ = XP_DIR_FOLDERS | XP_DIR_FILES;
    pattern_ = XpString();
    patternLength_ = 0;
    return XP_S_OK;
}

bool XpDir::GetDiskSpace(int64_t* total, int64_t* used, int64_t* free)
{
    struct statvfs info
    {
    };
    if (::statvfs(XpFileSys::Native(path_).c_str(), &info) != 0)
        return false;
    const auto fragment = static_cast<int64_t>(info.f_frsize);
    const int64_t totalBytes = static_cast<int64_t>(info.f_blocks) * fragment;
    if (total != nullptr)
        *total = totalBytes;
    // Used space counts from all free blocks, free space from those open to ordinary users, so the
    // two need not add up to the total. With 1000 blocks, 100 free and 50 of them available, 900
    // are used and 50 are free.
    if (used != nullptr)
        *used = totalBytes - static_cast<int64_t>(info.f_bfree) * fragment;
    if (free != nullptr)
        *free = static_cast<int64_t>(info.f_bavail) * fragment;
    return true;
}

int64_t XpDir::GetTotalSpace()
{
    int64_t value = -1;
    return GetDiskSpace(&value, nullptr, nullptr) ? value : -1;
}

int64_t XpDir::GetUsedSpace()
{
    int64_t value = -1;
    return GetDiskSpace(nullptr, &value, nullptr) ? value : -1;
}

int64_t XpDir::GetFreeSpace()
{
    int64_t value = -1;
    return GetDiskSpace(nullptr, nullptr, &value) ? value : -1;
}

unsigned XpDir::GetClusterSize()
{
    if (clusterSize_ != 0)
        return clusterSize_;
    // Stored before the query, so a failed query or an empty path leaves 4096 in place, and the
    // next call finds a size without asking again.
    clusterSize_ = kDefaultClusterSize;
    struct statvfs info
    {
    };
    if (!path_.IsEmpty() && ::statvfs(XpFileSys::Native(path_).c_str(), &info) == 0 &&
        info.f_bsize > 0)
        clusterSize_ = static_cast<unsigned>(info.f_bsize);
    return clusterSize_;
}

std::vector<XpString> XpListFolderPaths(const XpString& folder)
{
    std::vector<std::string> names;
    std::vector<XpString> paths;
    // An empty path or a failed listing gives an empty result, just as an empty folder does.
    if (folder.IsEmpty() || XpFileSys::ListNames(XpFileSys::Native(folder), &names) != 0)
        return paths;
    // Plain byte order, so upper case comes before lower case, unlike in BeginEnum.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        paths.push_back(EntryPath(folder, name));
    return paths;
}

uint64_t XpDir::RoundUpToCluster(uint64_t size)
{
    const uint64_t cluster = GetClusterSize();
    // With clusters of 4096, size 5000 becomes 8192, while 4096 and 0 stay as they are.
    return (size + cluster - 1) / cluster * cluster;
}
