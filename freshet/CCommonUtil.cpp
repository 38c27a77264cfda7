/*
 * Locates and creates the template store's folders, and does the file work on them. The folder
 * getters build on each other: the data folder leads to the base path, and that to a named store
 * folder, with missing levels made on the way. The file operations take wide paths and convert
 * them to native ones for XpFileSys. Path checks look at a link itself rather than its target,
 * which is what keeps tree removal inside the store. Two parsers turn version texts into
 * comparable numbers and vet file paths from a list.
 */
#include "freshet/CCommonUtil.h"

#include <climits>
#include <vector>

#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "foundation/XpSpecialFolder.h"

namespace
{

// Owner-only write: other accounts may read the templates, never change them.
constexpr mode_t kStoreFolderMode = 0755;
constexpr mode_t kStoreFileMode = 0644;

// A link to a folder is not one: the store never follows links out of itself.
XpPathStatus StatusOf(const XpString& path)
{
    return XpGetPathStatus(path, false);
}

// Reads one decimal integer as swscanf's "%d" would, clamped to the int range.
bool ReadNumber(const wchar_t*& cursor, int64_t* value)
{
    // The cursor is the caller's own and moves even when no number follows; value is then left
    // untouched, so a preset default survives.
    while (*cursor == L' ' || *cursor == L'\t' || *cursor == L'\r' || *cursor == L'\n')
        ++cursor;
    bool negative = false;
    if (*cursor == L'+' || *cursor == L'-')
        negative = *cursor++ == L'-';
    if (*cursor < L'0' || *cursor > L'9')
        return false;
    int64_t number = 0;
    // Digits beyond the int range are still consumed, so the cursor ends after the whole number,
    // but number stops growing. "99999999999" stops at 9999999999 and is then clamped to
    // 2147483647. The check before each multiplication also keeps the 64-bit value from
    // overflowing.
    for (; *cursor >= L'0' && *cursor <= L'9'; ++cursor)
        if (number <= INT_MAX)
            number = number * 10 + (*cursor - L'0');
    if (number > INT_MAX)
        number = INT_MAX;
    *value = negative ? -number : number;
    return true;
}

} // namespace

bool CCommonUtil::MakeStoreFolder(const XpString& path)
{
    // A folder that already exists keeps the mode it has; only one made here gets the store mode.
    if (StatusOf(path).IsFolder())
        return true;
    const std::string native = XpFileSys::Native(path);
    if (XpFileSys::MakeDir(native, kStoreFolderMode) != 0)
        return false;
    // The umask may only take bits away; the mode is set explicitly all the same.
    XpFileSys::Chmod(native, kStoreFolderMode);
    return true;
}

bool CCommonUtil::GetBaseDirPath(XpString* path)
{
    const XpString data = XpGetSpecialFolder(XP_FOLDER_APPDATA, true);
    if (data.IsEmpty())
        return false;
    XpString base = data;
    for (const wchar_t* level : {L"Vemo Corporation", L"Lumenade", L"Trailkit"})
    {
        // Each level is made before the next, as a folder needs its parent. The result is not
        // passed on: the path is returned even if a level could not be made, so callers must still
        // expect file operations in it to fail.
        base = XpPathCombine(base, XpString(level));
        MakeStoreFolder(base);
    }
    *path = base;
    return true;
}

bool CCommonUtil::GetStoreFolder(const wchar_t* name, XpString* path)
{
    XpString base;
    if (!GetBaseDirPath(&base))
        return false;
    *path = XpPathCombine(base, XpString(name));
    MakeStoreFolder(*path);
    return true;
}

bool CCommonUtil::GetTemplateDirPath(XpString* path)
{
    return GetStoreFolder(L"Template", path);
}

bool CCommonUtil::CreateUpdateDirectory(XpString* path)
{
    return GetStoreFolder(L"Update", path);
}

bool CCommonUtil::GetBackupDirPath(XpString* path)
{
    return GetStoreFolder(L"Backup", path);
}

bool CCommonUtil::GetVersionFilePath(XpString* path)
{
    // Emptied first, so each failing return leaves an empty path. Asking for the file also creates
    // the "Template" folder when it is missing.
    path->Empty();
    XpString folder;
    if (!GetTemplateDirPath(&folder))
        return false;
    const XpString file = XpPathCombine(folder, XpString(L"Version.txt"));
    if (!PathExists(file))
        return false;
    *path = file;
    return true;
}

bool CCommonUtil::PathExists(const XpString& path)
{
    return StatusOf(path).Exists();
}

bool CCommonUtil::MoveFolder(const XpString& from, const XpString& to)
{
    return XpFileSys::Rename(XpFileSys::Native(from), XpFileSys::Native(to)) == 0;
}

bool CCommonUtil::ExchangeFolders(const XpString& first, const XpString& second)
{
    return XpFileSys::RenameExchange(XpFileSys::Native(first), XpFileSys::Native(second)) == 0;
}

bool CCommonUtil::RemoveDirectoryTree(const XpString& path)
{
    const XpPathStatus status = StatusOf(path);
    if (!status.Exists())
        return true;
    const std::string native = XpFileSys::Native(path);
    // A file or a link given as the path is unlinked, without looking at what a link points to.
    if (!status.IsFolder())
        return XpFileSys::Unlink(native) == 0;
    std::vector<std::string> names;
    if (XpFileSys::ListNames(native, &names) != 0)
        return false;
    // Goes depth first, because a folder can only be removed once it is empty. The names must come
    // without "." and "..", or the recursion would leave the folder.
    for (const std::string& name : names)
    {
        const std::string child = native + "/" + name;
        const XpString wideChild = XpFileSys::FromNative(child.c_str());
        // Failures inside are left to the removal of the folder itself to report.
        if (StatusOf(wideChild).IsFolder())
            RemoveDirectoryTree(wideChild);
        else
            XpFileSys::Unlink(child);
    }
    // Anything that could not be deleted inside keeps the folder from being empty, so this one
    // result also covers failures further down.
    return XpFileSys::RemoveDir(native) == 0;
}

bool CCommonUtil::IsMissingOrEmptyFolder(const XpString& path)
{
    const XpPathStatus status = StatusOf(path);
    if (!status.Exists())
        return true;
    std::vector<std::string> names;
    // A file, a link or a folder that cannot be listed gives false, so unknown content is never
    // taken for empty.
    return status.IsFolder() && XpFileSys::ListNames(XpFileSys::Native(path), &names) == 0 &&
           names.empty();
}

bool CCommonUtil::CreateEmptyFile(const XpString& path)
{
    int fd = -1;
    const std::string native = XpFileSys::Native(path);
    // An existing file is cut to zero length. O_NOFOLLOW makes the open fail when the last part of
    // the path is a link, so its target is not truncated.
    if (XpFileSys::Open(native, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, kStoreFileMode, &fd) !=
        0)
        return false;
    XpFileSys::Close(fd);
    return true;
}

int64_t CCommonUtil::ParseVersionNumber(const XpString& text)
{
    int64_t parts[4] = {0, 0, 0, 0};
    const wchar_t* cursor = text.GetString();
    for (int i = 0; i < 4; ++i)
    {
        if (!ReadNumber(cursor, &parts[i]))
            break;
        // No dot is needed after the fourth number, so text behind it is ignored. At the end of
        // the text the step passes the terminator, but the loop ends before reading there.
        if (i < 3 && *cursor++ != L'.')
            break;
    }
    return parts[0] * 1000000 + parts[1] * 10000 + parts[2] * 100 + parts[3];
}

bool CCommonUtil::ListPathBelowFolder(const XpString& listPath, XpString* relative)
{
    const std::wstring_view text = listPath.View();
    if (text.size() < 2 || text.front() != L'/')
        return false;
    const std::wstring_view rest = text.substr(1);
    size_t start = 0;
    // The comparison includes the end, so that a trailing '/' is seen as an empty last segment:
    // "/js/" leaves "js/", whose second segment starts at 3, the size, and is refused.
    // "/js/map.js" yields "js" and "map.js", then start becomes 10, past the size of 9, and the
    // loop ends.
    while (start <= rest.size())
    {
        size_t end = rest.find(L'/', start);
        if (end == std::wstring_view::npos)
            end = rest.size();
        const std::wstring_view segment = rest.substr(start, end - start);
        // An empty segment also stands for a doubled slash, so "//etc" is refused at its first
        // segment.
        if (segment.empty() || segment == L"." || segment == L"..")
            return false;
        for (wchar_t ch : segment)
            if (ch < 0x20 || ch == 0x7F || ch == L'\\')
                return false;
        start = end + 1;
    }
    *relative = XpString(rest.data(), static_cast<int>(rest.size()));
    return true;
}
