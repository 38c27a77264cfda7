/*
 * Builds emptiness, entry counts and total sizes on the enumeration calls that concrete folders
 * supply. Each operation begins an enumeration over everything, draws entries until an empty
 * pointer and ends it again. Since this uses the object's single enumeration, none of them may be
 * called while a caller is still walking the same object.
 */
#include "foundation/XpAbstractDir.h"

#include <sys/stat.h>

#include "foundation/XpFileSys.h"

namespace
{

constexpr int kEverything = XP_DIR_FOLDERS | XP_DIR_FILES;

// A folder reached through a symbolic link is counted but not descended into, so a link
// that points back up the tree cannot make a count run forever.
bool IsLinkedFolder(const XpAbstractFSObj& entry)
{
    struct stat info
    {
    };
    // When the query fails the entry is taken as no link.
    return XpFileSys::StatNoFollow(XpFileSys::Native(entry.GetPath()), &info) == 0 &&
           S_ISLNK(info.st_mode);
}

} // namespace

// The kind is tested before the name. If several name flags are set, equality wins over beginning
// and beginning over ending.
bool XpAbstractDir::MatchFilter(bool isFolder, const XpString& name) const
{
    if (isFolder && !(filter_ & XP_DIR_FOLDERS))
        return false;
    if (!isFolder && !(filter_ & XP_DIR_FILES))
        return false;
    if (filter_ & XP_DIR_NAME_EQUALS)
        return name == pattern_;
    // patternLength_ must match pattern_. With "IMG" and 3, "IMG_1" passes and "IM" fails on its
    // length.
    if (filter_ & XP_DIR_NAME_BEGINS)
        return name.GetLength() >= patternLength_ && name.Left(patternLength_) == pattern_;
    if (filter_ & XP_DIR_NAME_ENDS)
        return name.GetLength() >= patternLength_ && name.Right(patternLength_) == pattern_;
    return true;
}

bool XpAbstractDir::IsEmpty()
{
    if (BeginEnum(kEverything, XpString()) != XP_S_OK)
        return false;
    const bool empty = NextEntry().IsNull();
    EndEnum();
    return empty;
}

uint64_t XpAbstractDir::CountEntries(bool recursive)
{
    if (BeginEnum(kEverything, XpString()) != XP_S_OK)
        return 0;
    uint64_t count = 0;
    for (XpSharedPtr<XpAbstractFSObj> entry = NextEntry(); entry; entry = NextEntry())
    {
        ++count;
        // The cast relies on every entry that answers IsDirectory being an XpAbstractDir. The
        // child runs its own enumeration, so this one is not disturbed; a child that cannot be
        // listed adds 0.
        if (recursive && entry->IsDirectory() && !IsLinkedFolder(*entry))
            count += static_cast<XpAbstractDir*>(entry.Get())->CountEntries(true);
    }
    EndEnum();
    return count;
}

int64_t XpAbstractDir::GetSize()
{
    if (BeginEnum(kEverything, XpString()) != XP_S_OK)
        return -1;
    int64_t total = 0;
    for (XpSharedPtr<XpAbstractFSObj> entry = NextEntry(); entry; entry = NextEntry())
    {
        if (entry->IsDirectory() && IsLinkedFolder(*entry))
            continue;
        // Subfolders recurse through this same virtual call. An unreadable entry answers -1 and is
        // skipped, so sizes 100, -1 and 50 give 150.
        const int64_t size = entry->GetSize();
        if (size > 0)
            total += size;
    }
    EndEnum();
    return total;
}
