#pragma once
// Result codes shared by the foundation and media libraries, the thumbnail child and
// the MP4 parser library. A code crosses process and library boundaries as a plain int,
// so the numeric values below are part of the file and pipe formats and never change.

#include <cstdint>

#include "foundation/XpString.h"

using XpError = int32_t;

// Success and the generic catch-all.
constexpr XpError XP_S_OK = 0;
constexpr XpError XP_E_GENERIC = 0x8000;

// Files, folders, volumes and file operations.
constexpr XpError XP_E_FILE_OTHER = 0x8100;
constexpr XpError XP_E_INVALID_STATE = 0x8101;
constexpr XpError XP_E_INVALID_ARG = 0x8102;
constexpr XpError XP_E_END_OF_DATA = 0x8103;
constexpr XpError XP_E_BUFFER_TOO_SMALL = 0x8104;
constexpr XpError XP_E_FILE_NOT_FOUND = 0x8105;
constexpr XpError XP_E_PATH_NOT_FOUND = 0x8106;
constexpr XpError XP_E_ALREADY_OPEN = 0x8107;
constexpr XpError XP_E_ACCESS_DENIED = 0x8108;
constexpr XpError XP_E_DISK_FULL = 0x8109;
constexpr XpError XP_E_ALREADY_EXISTS = 0x810A;
constexpr XpError XP_E_TOO_MANY_OPEN_FILES = 0x810B;
constexpr XpError XP_E_CANNOT_READ = 0x810D;
constexpr XpError XP_E_FILE_NOT_OPEN = 0x810E;
constexpr XpError XP_E_DELETE_FAILED = 0x810F;
constexpr XpError XP_E_BAD_FILE_FORM = 0x8110;
constexpr XpError XP_E_CANNOT_WRITE = 0x8111;
constexpr XpError XP_E_CANNOT_CREATE_FOLDER = 0x8112;
constexpr XpError XP_E_COPY_FAILED = 0x8113;
constexpr XpError XP_E_MOVE_FAILED = 0x8114;
constexpr XpError XP_E_CANCELLED = 0x8115;
constexpr XpError XP_E_NOT_SUPPORTED = 0x8116;
constexpr XpError XP_E_FOLDER_NOT_EMPTY = 0x8117;
constexpr XpError XP_E_INVALID_FILE_OR_DATE = 0x8119;
constexpr XpError XP_E_DEVICE_NOT_READY = 0x811A;
// A file changed under the program while it was writing its replacement.
constexpr XpError XP_E_SOURCE_CHANGED = 0x811B;
// The disk or card reported that it could not read or write (a failing medium, a card
// pulled out during the write).
constexpr XpError XP_E_IO_DEVICE = 0x811C;
// A file cannot be moved into place from another file system in one step.
constexpr XpError XP_E_NOT_SAME_DEVICE = 0x811D;

// Synchronisation and threads.
constexpr XpError XP_E_SYNC_OTHER = 0x8200;
constexpr XpError XP_E_TIMEOUT = 0x8201;
constexpr XpError XP_E_NOT_OWNER = 0x8202;
constexpr XpError XP_E_LOCK_NOT_SUPPORTED = 0x8203;
constexpr XpError XP_E_ABANDONED = 0x8204;
constexpr XpError XP_E_WAIT_FOR_SELF = 0x8205;
constexpr XpError XP_E_INVALID_HANDLE = 0x8206;
constexpr XpError XP_E_PRIORITY_NOT_CHANGED = 0x8207;

// Memory.
constexpr XpError XP_E_OUT_OF_MEMORY = 0x8401;

// Typed value trees and property lists.
constexpr XpError XP_E_VALUE_OTHER = 0x8500;
constexpr XpError XP_E_VALUE_NOT_SUPPORTED = 0x8501;
constexpr XpError XP_E_VALUE_MISSING = 0x8502;
constexpr XpError XP_E_PLIST_LOAD = 0x8503;
constexpr XpError XP_E_PLIST_STRUCTURE = 0x8504;
constexpr XpError XP_E_COM_INIT = 0x8505;
constexpr XpError XP_E_XML_PARSER = 0x8506;
constexpr XpError XP_E_VALUE_KIND = 0x8507;
constexpr XpError XP_E_VALUE_EXISTS = 0x8508;
constexpr XpError XP_E_VALUE_RANGE = 0x8509;

// Image readers and the thumbnail child.
constexpr XpError XP_E_IMAGE_FAILED = 0x8600;
constexpr XpError XP_E_IMAGE_ITEM_MISSING = 0x8601;
constexpr XpError XP_E_IMAGE_DATA = 0x8602;
constexpr XpError XP_E_IMAGE_FORM = 0x8603;
constexpr XpError XP_E_IMAGE_REQUEST = 0x8604;
constexpr XpError XP_E_IMAGE_NOT_READY = 0x8605;
constexpr XpError XP_E_IMAGE_CANCELLED = 0x8607;
constexpr XpError XP_E_THUMB_CHILD_REPLY = 0x860A;

// Colour profiles.
constexpr XpError XP_E_ICC_TYPE = 0x8801;

// MP4 parsing and movie properties.
constexpr XpError XP_E_MP4_PARSE = 0x8900;
constexpr XpError XP_E_MOVIE_NO_OUTPUT = 0x8901;
constexpr XpError XP_E_MOVIE_PROP_MISSING = 0x8902;
constexpr XpError XP_E_MOVIE_PROP_TYPE = 0x8903;

inline bool XpSucceeded(XpError code)
{
    return code == XP_S_OK;
}
inline bool XpFailed(XpError code)
{
    return code != XP_S_OK;
}

// True for the values of the table above; every other value is never produced.
bool XpIsKnownError(XpError code);

// Error number of the file code's numbering to result code; unknown numbers give
// XP_E_GENERIC. See XpWin32Error.h for the numbers and the errno shim.
XpError XpWin32ErrorToXpError(uint32_t win32Error);

// The general errno map used after the C library's open calls; XpErrnoToXpError reads
// the calling thread's errno, XpErrnoValueToXpError takes the value.
XpError XpErrnoToXpError();
XpError XpErrnoValueToXpError(int errnoValue);

// The narrower maps of exclusive file creation and of folder creation, which answer
// differently for the same errno (ENOENT above all).
XpError XpCreateNewFileErrnoToXpError(int errnoValue);
XpError XpMakeDirectoryErrnoToXpError(int errnoValue, bool parentExists);

// The synchronisation map: last error 0 gives success, ERROR_INVALID_HANDLE and
// ERROR_NOT_OWNER their own codes, anything else XP_E_SYNC_OTHER.
XpError XpSyncWin32ErrorToXpError(uint32_t win32Error);

// The errno value of a failed POSIX call, passed through the Win32 number the file code
// expects, to a result code. parentMissing tells ENOENT for a path whose folder is gone.
XpError XpErrorFromErrno(int errnoValue, bool parentMissing = false);

// The strings-file key of a file result code: "Errors/File/" followed by the code's low
// byte in decimal. Codes outside the files family have no key of their own (empty text).
XpString XpFileErrorTextKey(XpError code);
