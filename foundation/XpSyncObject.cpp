/*
 * Translates the calling thread's errno, so call it before another library call can overwrite that
 * value.
 */
#include "foundation/XpSyncObject.h"

#include <cerrno>

XpError XpSyncErrorFromLastError()
{
    switch (errno)
    {
    case 0:
        return XP_S_OK;
    case EINVAL:
    case EBADF:
        return XP_E_INVALID_HANDLE;
    case EPERM:
        return XP_E_NOT_OWNER;
    default:
        return XP_E_SYNC_OTHER;
    }
}
