/*
 * Pins the numeric codes that system errors turn into, with one table per translation. Windows
 * codes go straight to an XpError, errno values go through separate functions for general use, new
 * files and new folders, and sync errors have a map of their own. Further checks cover which codes
 * count as known and which text key a file code gets. The cases share no state.
 */
#include "foundation/XpError.h"

#include <cerrno>
#include <cstdint>

#include <gtest/gtest.h>

#include "foundation/XpWin32Error.h"

namespace
{

// Several Windows codes fold into one XpError: access denied, write protect, sharing violation and
// network access denied all give 0x8108. The last row has no code of its own here and falls to
// XP_E_GENERIC, though the sync map below gives the same input 0x8206.
TEST(XpErrorTest, Win32Map)
{
    const std::pair<uint32_t, XpError> cases[] = {
        {ERROR_SUCCESS, XP_S_OK},
        {ERROR_INVALID_FUNCTION, XP_E_GENERIC},
        {ERROR_FILE_NOT_FOUND, XP_E_FILE_NOT_FOUND},
        {ERROR_PATH_NOT_FOUND, 0x8106},
        {ERROR_INVALID_DRIVE, 0x8106},
        {ERROR_TOO_MANY_OPEN_FILES, 0x810B},
        {ERROR_ACCESS_DENIED, 0x8108},
        {ERROR_WRITE_PROTECT, 0x8108},
        {ERROR_SHARING_VIOLATION, 0x8108},
        {ERROR_NETWORK_ACCESS_DENIED, 0x8108},
        {ERROR_NOT_ENOUGH_MEMORY, 0x8401},
        {ERROR_OUTOFMEMORY, 0x8401},
        {ERROR_NOT_READY, 0x811A},
        {ERROR_DEV_NOT_EXIST, 0x811A},
        {ERROR_HANDLE_EOF, 0x8103},
        {ERROR_HANDLE_DISK_FULL, 0x8109},
        {ERROR_DISK_FULL, 0x8109},
        {ERROR_FILE_EXISTS, 0x810A},
        {ERROR_ALREADY_EXISTS, 0x810A},
        {ERROR_OPEN_FAILED, 0x810D},
        {ERROR_DIR_NOT_EMPTY, 0x8117},
        {4307, 0x8117},
        {10066, 0x8117},
        {1006, 0x8119},
        {ERROR_INVALID_HANDLE, XP_E_GENERIC},
    };
    for (const auto& [win32, expected] : cases)
        EXPECT_EQ(XpWin32ErrorToXpError(win32), expected) << win32;
}

// The same errno can mean different things to different callers. EBADF is 0x8108 in general but
// 0x8100 when a new file is created, while EEXIST is 0x810A for both.
TEST(XpErrorTest, ErrnoMapsDifferPerUse)
{
    struct Case
    {
        int value;
        XpError general;
        XpError createNew;
    };
    const Case cases[] = {
        {ENOENT, 0x8111, 0x8100}, {EBADF, 0x8108, 0x8100},        {EACCES, 0x8108, 0x8108},
        {EROFS, 0x8108, 0x8100},  {EEXIST, 0x810A, 0x810A},       {ENOTDIR, 0x8101, 0x8100},
        {EISDIR, 0x8101, 0x8100}, {ENAMETOOLONG, 0x8101, 0x8100}, {EINVAL, 0x8102, 0x8102},
        {EMFILE, 0x810B, 0x810B}, {ENOSPC, 0x8109, 0x8100},       {EIO, 0x8100, 0x8100},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(XpErrnoValueToXpError(c.value), c.general) << c.value;
        EXPECT_EQ(XpCreateNewFileErrnoToXpError(c.value), c.createNew) << c.value;
    }

    // The flag matters for an errno without a closer match: EIO gives 0x8112 with true and 0x8106
    // with false.
    EXPECT_EQ(XpMakeDirectoryErrnoToXpError(ENOENT, true), 0x8106);
    EXPECT_EQ(XpMakeDirectoryErrnoToXpError(EEXIST, true), 0x810A);
    EXPECT_EQ(XpMakeDirectoryErrnoToXpError(EROFS, true), 0x8108);
    EXPECT_EQ(XpMakeDirectoryErrnoToXpError(EACCES, false), 0x8108);
    EXPECT_EQ(XpMakeDirectoryErrnoToXpError(EIO, true), 0x8112);
    EXPECT_EQ(XpMakeDirectoryErrnoToXpError(EIO, false), 0x8106);

    // The function takes no argument and reads errno itself, so nothing that could change errno
    // may come between these two lines.
    errno = ENOSPC;
    EXPECT_EQ(XpErrnoToXpError(), 0x8109);
}

// ENOENT alone cannot tell a missing file from a missing parent, so the caller passes that in:
// false gives 0x8105, true gives 0x8106.
TEST(XpErrorTest, PosixFailuresReadAsWindowsWould)
{
    struct Case
    {
        int value;
        bool parentMissing;
        XpError expected;
    };
    const Case cases[] = {
        {ENOENT, false, 0x8105},
        {ENOENT, true, 0x8106},
        {ENOTDIR, false, 0x8106},
        {EACCES, false, 0x8108},
        {EPERM, false, 0x8108},
        {EROFS, false, 0x8108},
        {EBUSY, false, 0x8108},
        {EEXIST, false, 0x810A},
        {ENFILE, false, 0x810B},
        {ENOSPC, false, 0x8109},
        {EDQUOT, false, 0x8109},
        {ENOTEMPTY, false, 0x8117},
        {ENOMEM, false, 0x8401},
        {ENOMEDIUM, false, 0x811A},
        {EXDEV, false, 0x811D},
        {EIO, false, 0x811C},
        {0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XpErrorFromErrno(c.value, c.parentMissing), c.expected) << c.value;
    EXPECT_EQ(XpPosixToWin32(EINVAL, false, true), ERROR_NEGATIVE_SEEK);
}

TEST(XpErrorTest, SyncMapAndKnownCodes)
{
    EXPECT_EQ(XpSyncWin32ErrorToXpError(0), 0);
    EXPECT_EQ(XpSyncWin32ErrorToXpError(ERROR_INVALID_HANDLE), 0x8206);
    EXPECT_EQ(XpSyncWin32ErrorToXpError(ERROR_NOT_OWNER), 0x8202);
    EXPECT_EQ(XpSyncWin32ErrorToXpError(ERROR_ACCESS_DENIED), 0x8200);

    // Known codes are not a plain range: 0x810C is unknown although 0x810B and 0x810D are both
    // results in the Windows table.
    for (XpError unused : {0x810C, 0x8118, 0x8606, 0x8608, 0x8609, 0x8400, 0x1})
        EXPECT_FALSE(XpIsKnownError(unused)) << unused;
    for (XpError used : {0x8000, 0x811A, 0x8207, 0x8401, 0x8509, 0x860A, 0x8801, 0x8903})
        EXPECT_TRUE(XpIsKnownError(used)) << used;
}

TEST(XpErrorTest, FileErrorTextKeys)
{
    // The number in the key is the low byte of the code in decimal, so 0x810F gives 15 and 0x811D
    // gives 29.
    EXPECT_EQ(XpFileErrorTextKey(0x8105), L"Errors/File/5");
    EXPECT_EQ(XpFileErrorTextKey(0x8109), L"Errors/File/9");
    EXPECT_EQ(XpFileErrorTextKey(0x810F), L"Errors/File/15");
    EXPECT_EQ(XpFileErrorTextKey(0x8112), L"Errors/File/18");
    EXPECT_EQ(XpFileErrorTextKey(0x811C), L"Errors/File/28");
    EXPECT_EQ(XpFileErrorTextKey(0x811D), L"Errors/File/29");
    // A code outside the 0x81xx group has no file text and yields an empty key.
    EXPECT_TRUE(XpFileErrorTextKey(0x8201).IsEmpty());
}

} // namespace
