/*
 * Translates failures between numbering schemes and classifies the result codes themselves. One
 * group of functions takes Win32-style numbers, another takes errno values directly, and
 * XpErrorFromErrno chains the two worlds by turning errno into a Win32 number first. The maps keep
 * no state and are plain switches, so the same errno can give different codes depending on which
 * map a caller picks. A caller therefore has to choose the map that fits the operation that
 * failed.
 */
#include "foundation/XpError.h"

#include <cerrno>

#include "foundation/XpWin32Error.h"

bool XpIsKnownError(XpError code)
{
    // A code added to the header must be added here too, or it counts as unknown. Gaps in the
    // numbering answer false: 0x810C, 0x8118 and 0x8606 have no constant.
    switch (code)
    {
    case XP_S_OK:
    case XP_E_GENERIC:
    case XP_E_FILE_OTHER:
    case XP_E_INVALID_STATE:
    case XP_E_INVALID_ARG:
    case XP_E_END_OF_DATA:
    case XP_E_BUFFER_TOO_SMALL:
    case XP_E_FILE_NOT_FOUND:
    case XP_E_PATH_NOT_FOUND:
    case XP_E_ALREADY_OPEN:
    case XP_E_ACCESS_DENIED:
    case XP_E_DISK_FULL:
    case XP_E_ALREADY_EXISTS:
    case XP_E_TOO_MANY_OPEN_FILES:
    case XP_E_CANNOT_READ:
    case XP_E_FILE_NOT_OPEN:
    case XP_E_DELETE_FAILED:
    case XP_E_BAD_FILE_FORM:
    case XP_E_CANNOT_WRITE:
    case XP_E_CANNOT_CREATE_FOLDER:
    case XP_E_COPY_FAILED:
    case XP_E_MOVE_FAILED:
    case XP_E_CANCELLED:
    case XP_E_NOT_SUPPORTED:
    case XP_E_FOLDER_NOT_EMPTY:
    case XP_E_INVALID_FILE_OR_DATE:
    case XP_E_DEVICE_NOT_READY:
    case XP_E_SOURCE_CHANGED:
    case XP_E_IO_DEVICE:
    case XP_E_NOT_SAME_DEVICE:
    case XP_E_SYNC_OTHER:
    case XP_E_TIMEOUT:
    case XP_E_NOT_OWNER:
    case XP_E_LOCK_NOT_SUPPORTED:
    case XP_E_ABANDONED:
    case XP_E_WAIT_FOR_SELF:
    case XP_E_INVALID_HANDLE:
    case XP_E_PRIORITY_NOT_CHANGED:
    case XP_E_OUT_OF_MEMORY:
    case XP_E_VALUE_OTHER:
    case XP_E_VALUE_NOT_SUPPORTED:
    case XP_E_VALUE_MISSING:
    case XP_E_PLIST_LOAD:
    case XP_E_PLIST_STRUCTURE:
    case XP_E_COM_INIT:
    case XP_E_XML_PARSER:
    case XP_E_VALUE_KIND:
    case XP_E_VALUE_EXISTS:
    case XP_E_VALUE_RANGE:
    case XP_E_IMAGE_FAILED:
    case XP_E_IMAGE_ITEM_MISSING:
    case XP_E_IMAGE_DATA:
    case XP_E_IMAGE_FORM:
    case XP_E_IMAGE_REQUEST:
    case XP_E_IMAGE_NOT_READY:
    case XP_E_IMAGE_CANCELLED:
    case XP_E_THUMB_CHILD_REPLY:
    case XP_E_ICC_TYPE:
    case XP_E_MP4_PARSE:
    case XP_E_MOVIE_NO_OUTPUT:
    case XP_E_MOVIE_PROP_MISSING:
    case XP_E_MOVIE_PROP_TYPE:
        return true;
    default:
        return false;
    }
}

XpError XpWin32ErrorToXpError(uint32_t win32Error)
{
    // Several numbers fold into one code, so the result cannot be turned back into the original
    // number. A sharing violation, for example, reads the same as a write-protected disk:
    // XP_E_ACCESS_DENIED.
    switch (win32Error)
    {
    case ERROR_SUCCESS:
        return XP_S_OK;
    case ERROR_FILE_NOT_FOUND:
        return XP_E_FILE_NOT_FOUND;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return XP_E_PATH_NOT_FOUND;
    case ERROR_TOO_MANY_OPEN_FILES:
        return XP_E_TOO_MANY_OPEN_FILES;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
        return XP_E_ACCESS_DENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return XP_E_OUT_OF_MEMORY;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
        return XP_E_DEVICE_NOT_READY;
    case ERROR_HANDLE_EOF:
        return XP_E_END_OF_DATA;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return XP_E_DISK_FULL;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return XP_E_ALREADY_EXISTS;
    case ERROR_OPEN_FAILED:
        return XP_E_CANNOT_READ;
    case ERROR_DIR_NOT_EMPTY:
    case ERROR_NOT_EMPTY:
    case WSAENOTEMPTY:
        return XP_E_FOLDER_NOT_EMPTY;
    case ERROR_FILE_INVALID:
        return XP_E_INVALID_FILE_OR_DATE;
    case ERROR_IO_DEVICE:
        return XP_E_IO_DEVICE;
    case ERROR_NOT_SAME_DEVICE:
        return XP_E_NOT_SAME_DEVICE;
    default:
        return XP_E_GENERIC;
    }
}

XpError XpErrnoToXpError()
{
    // Any library call between the failure and this one may overwrite errno; with cleanup in
    // between, save the value and use XpErrnoValueToXpError.
    return XpErrnoValueToXpError(errno);
}

XpError XpErrnoValueToXpError(int errnoValue)
{
    switch (errnoValue)
    {
    case ENOENT:
        return XP_E_CANNOT_WRITE;
    case EBADF:
    case EACCES:
    case EROFS:
        return XP_E_ACCESS_DENIED;
    case EEXIST:
        return XP_E_ALREADY_EXISTS;
    // Path shape problems are grouped as XP_E_INVALID_STATE here, while the exclusive-creation map
    // below sends the same values to XP_E_FILE_OTHER.
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG:
        return XP_E_INVALID_STATE;
    case EINVAL:
        return XP_E_INVALID_ARG;
    case EMFILE:
        return XP_E_TOO_MANY_OPEN_FILES;
    case ENOSPC:
        return XP_E_DISK_FULL;
    default:
        return XP_E_FILE_OTHER;
    }
}

XpError XpCreateNewFileErrnoToXpError(int errnoValue)
{
    // ENOENT, EROFS and ENOSPC have no case of their own and end as XP_E_FILE_OTHER, unlike in the
    // general map.
    switch (errnoValue)
    {
    case EACCES:
        return XP_E_ACCESS_DENIED;
    case EEXIST:
        return XP_E_ALREADY_EXISTS;
    case EINVAL:
        return XP_E_INVALID_ARG;
    case EMFILE:
        return XP_E_TOO_MANY_OPEN_FILES;
    default:
        return XP_E_FILE_OTHER;
    }
}

XpError XpMakeDirectoryErrnoToXpError(int errnoValue, bool parentExists)
{
    switch (errnoValue)
    {
    case EEXIST:
        return XP_E_ALREADY_EXISTS;
    case ENOENT:
        return XP_E_PATH_NOT_FOUND;
    case EROFS:
    case EACCES:
        return XP_E_ACCESS_DENIED;
    default:
        // For an errno without a case, the parent decides: ENOSPC gives XP_E_CANNOT_CREATE_FOLDER
        // when the parent exists and XP_E_PATH_NOT_FOUND when it does not. parentExists has no
        // influence on the cases above.
        return parentExists ? XP_E_CANNOT_CREATE_FOLDER : XP_E_PATH_NOT_FOUND;
    }
}

XpError XpSyncWin32ErrorToXpError(uint32_t win32Error)
{
    switch (win32Error)
    {
    case ERROR_SUCCESS:
        return XP_S_OK;
    case ERROR_INVALID_HANDLE:
        return XP_E_INVALID_HANDLE;
    case ERROR_NOT_OWNER:
        return XP_E_NOT_OWNER;
    default:
        return XP_E_SYNC_OTHER;
    }
}

XpError XpErrorFromErrno(int errnoValue, bool parentMissing)
{
    // Codes that only the errno maps produce, such as XP_E_CANNOT_WRITE, cannot come out of this
    // route; a number the Win32 map does not know becomes XP_E_GENERIC.
    return XpWin32ErrorToXpError(XpPosixToWin32(errnoValue, parentMissing));
}

XpString XpFileErrorTextKey(XpError code)
{
    // The bounds are the first and last code of the files family, so a new code above
    // XP_E_NOT_SAME_DEVICE needs the upper bound moved. Success (0) and XP_E_GENERIC (0x8000) lie
    // below the range.
    if (code < XP_E_FILE_OTHER || code > XP_E_NOT_SAME_DEVICE)
        return XpString(L"");
    XpString key;
    // XP_E_DISK_FULL, 0x8109, gives "Errors/File/9", and XP_E_NOT_SAME_DEVICE, 0x811D, gives
    // "Errors/File/29".
    key.Format(L"Errors/File/%d", code & 0xFF);
    return key;
}
