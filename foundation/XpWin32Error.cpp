/*
 * Translates an errno value with one stateless switch. Several errno values share a number, so the
 * result cannot be turned back into the errno.
 */
#include "foundation/XpWin32Error.h"

#include <cerrno>

uint32_t XpPosixToWin32(int errnoValue, bool parentMissing, bool isSeek)
{
    switch (errnoValue)
    {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        // ENOENT alone does not say which part of the path is missing, so the caller's flag
        // decides.
        return parentMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    // A read-only file system is reported as access denied here, not as ERROR_WRITE_PROTECT.
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOMEDIUM:
    case ENODEV:
    case ENXIO:
        return ERROR_NOT_READY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EIO:
        return ERROR_IO_DEVICE;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case EINVAL:
        return isSeek ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    case ETIMEDOUT:
        return ERROR_TIMEOUT;
    // An errno without a case of its own still comes out as a failure, never as ERROR_SUCCESS.
    default:
        return ERROR_GEN_FAILURE;
    }
}
