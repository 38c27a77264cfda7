/*
 * Supplies the default behaviour of path objects on top of the two calls that derived classes must
 * provide, GetTimes and GetSize. The path is stored without any check.
 */
#include "foundation/XpAbstractFSObj.h"

XpError XpAbstractFSObj::SetPath(const XpString& path)
{
    path_ = path;
    return XP_S_OK;
}

XpString XpAbstractFSObj::GetPath() const
{
    return path_;
}

// Asks GetTimes for one time and passes null for the others, so implementations must accept null
// outputs.
XpDateTime XpAbstractFSObj::GetCreationTime()
{
    XpDateTime time;
    if (GetTimes(&time, nullptr, nullptr) != XP_S_OK)
        return XpDateTime();
    return time;
}

XpDateTime XpAbstractFSObj::GetModificationTime()
{
    XpDateTime time;
    if (GetTimes(nullptr, &time, nullptr) != XP_S_OK)
        return XpDateTime();
    return time;
}

XpDateTime XpAbstractFSObj::GetAccessTime()
{
    XpDateTime time;
    if (GetTimes(nullptr, nullptr, &time) != XP_S_OK)
        return XpDateTime();
    return time;
}

XpError XpAbstractFSObj::SetTimes(const XpDateTime*, const XpDateTime*, const XpDateTime*)
{
    return XP_E_NOT_SUPPORTED;
}

// A failure to get the times returns before the size is touched. An unreadable size is no error
// here: -1 is stored and the result is still XP_S_OK.
XpError XpAbstractFSObj::GetStat(XpDateTime* creation, XpDateTime* modification, XpDateTime* access,
                                 int64_t* size)
{
    if (creation != nullptr || modification != nullptr || access != nullptr)
    {
        const XpError result = GetTimes(creation, modification, access);
        if (result != XP_S_OK)
            return result;
    }
    if (size != nullptr)
        *size = GetSize();
    return XP_S_OK;
}
