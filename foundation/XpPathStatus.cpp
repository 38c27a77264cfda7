/*
 * Turns one stat call into a kind, a size and an identity, or into the reason why the path reads
 * as Missing. The XpFileSys calls return the errno value itself, which FailureOf sorts.
 */
#include "foundation/XpPathStatus.h"

#include <sys/stat.h>

#include <cerrno>

#include "foundation/XpFileSys.h"

namespace
{

XpPathStatus::Kind KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return XpPathStatus::Kind::Folder;
    return S_ISREG(mode) ? XpPathStatus::Kind::File : XpPathStatus::Kind::Other;
}

XpPathStatus::Failure FailureOf(int errnoValue)
{
    if (errnoValue == ENOENT)
        return XpPathStatus::Failure::NotFound;
    // Other errors, such as a denied folder or a file used as a folder, do not prove that nothing
    // is there, so they count as Refused.
    return errnoValue == ENAMETOOLONG ? XpPathStatus::Failure::NameTooLong
                                      : XpPathStatus::Failure::Refused;
}

} // namespace

XpPathStatus XpGetPathStatus(const XpString& path, bool followLinks)
{
    XpPathStatus status;
    if (path.IsEmpty())
        return status;
    const std::string native = XpFileSys::Native(path);
    struct stat info
    {
    };
    const int failure =
        followLinks ? XpFileSys::Stat(native, &info) : XpFileSys::StatNoFollow(native, &info);
    if (failure != 0)
    {
        status.failure = FailureOf(failure);
        return status;
    }
    status.failure = XpPathStatus::Failure::None;
    status.kind = KindOf(info.st_mode);
    // IsFile reads the kind, so the kind must be set first.
    status.size = status.IsFile() ? static_cast<int64_t>(info.st_size) : 0;
    status.device = static_cast<uint64_t>(info.st_dev);
    status.inode = static_cast<uint64_t>(info.st_ino);
    return status;
}

bool XpIsSameFile(const XpString& a, const XpString& b)
{
    const XpPathStatus first = XpGetPathStatus(a);
    const XpPathStatus second = XpGetPathStatus(b);
    // Both must exist, since two missing paths share device 0 and inode 0. An inode number is
    // unique only within its device.
    return first.Exists() && second.Exists() && first.device == second.device &&
           first.inode == second.inode;
}
