/*
 * Takes paths apart and joins them by index arithmetic on the last separator and the last dot. The
 * root needs its own test because it ends with a separator yet must not lose it. XpPathGetFolder
 * and XpPathGetFileTitle go through XpPathSplit and pass null for the outputs they do not want,
 * while the file name and extension getters scan the text themselves.
 */
#include "foundation/XpPath.h"

#include <cwchar>

namespace
{

bool EndsWithSeparator(const XpString& path)
{
    return !path.IsEmpty() && path[path.GetLength() - 1] == XP_PATH_SEPARATOR;
}

bool IsRoot(const XpString& path)
{
    return path.GetLength() == 1 && path[0] == XP_PATH_SEPARATOR;
}

// Index of the last '.' that lies behind the last separator, or -1.
int ExtensionStart(const XpString& path, int lastSeparator)
{
    // In "/a.b/c" the dot at 2 lies before the separator at 4, so there is no extension. Without a
    // separator lastSeparator is -1 and a leading dot counts: ".profile" is all extension.
    const int dot = path.ReverseFind(L'.');
    return dot > lastSeparator ? dot : -1;
}

} // namespace

const wchar_t* XpGetInvalidFileNameChars()
{
    return L"\\/:,;*?\"<>|";
}

bool XpIsValidFileName(const XpString& name)
{
    const wchar_t* invalid = XpGetInvalidFileNameChars();
    for (int i = 0; i < name.GetLength(); ++i)
    {
        // wcschr also finds the zero that ends the list, so a zero character has to be excluded
        // first. An empty name passes.
        if (name[i] != 0 && std::wcschr(invalid, name[i]) != nullptr)
            return false;
    }
    return true;
}

void XpPathAddBackslash(XpString& path)
{
    if (!EndsWithSeparator(path))
        path += XP_PATH_SEPARATOR;
}

void XpPathRemoveBackslash(XpString& path)
{
    if (EndsWithSeparator(path) && !IsRoot(path))
        path = path.Left(path.GetLength() - 1);
}

XpString XpPathNormalizeFolder(const XpString& path)
{
    XpString folder = path;
    XpPathRemoveBackslash(folder);
    return folder;
}

XpString XpPathCombine(const XpString& folder, const XpString& name)
{
    XpString result = folder;
    if (!folder.IsEmpty() && !EndsWithSeparator(folder))
        result += XP_PATH_SEPARATOR;
    if (!name.IsEmpty() && name[0] == XP_PATH_SEPARATOR)
        result += name.Mid(1);
    else
        result += name;
    return result;
}

void XpPathSplit(const XpString& path, XpString* folder, XpString* title, XpString* extension)
{
    XpString work = path;
    // The length test keeps "/" whole, so its folder is "/" and its title is empty.
    if (work.GetLength() >= 2 && EndsWithSeparator(work))
        work = work.Left(work.GetLength() - 1);
    const int separator = work.ReverseFind(XP_PATH_SEPARATOR);
    const int dot = ExtensionStart(work, separator);
    // For "/dir/photo.cr2" the separator is 4 and the dot 10: the folder is "/dir/", the title
    // runs from 5 to 10 ("photo") and the extension is ".cr2". Without a separator titleStart is 0
    // and the folder is empty.
    const int titleStart = separator + 1;
    const int titleEnd = dot >= 0 ? dot : work.GetLength();
    if (folder != nullptr)
        *folder = work.Left(titleStart);
    if (title != nullptr)
        *title = XpString(work.GetString() + titleStart, titleEnd - titleStart);
    if (extension != nullptr)
        *extension = dot >= 0 ? XpString(work.GetString() + dot) : XpString();
}

XpString XpPathGetFolder(const XpString& path)
{
    XpString folder;
    XpPathSplit(path, &folder, nullptr, nullptr);
    return folder;
}

XpString XpPathGetFileTitle(const XpString& path)
{
    XpString title;
    XpPathSplit(path, nullptr, &title, nullptr);
    return title;
}

XpString XpPathGetFileName(const XpString& path)
{
    int end = path.GetLength();
    while (end > 0 && path[end - 1] == XP_PATH_SEPARATOR)
        --end;
    int start = end;
    while (start > 0 && path[start - 1] != XP_PATH_SEPARATOR)
        --start;
    return XpString(path.GetString() + start, end - start);
}

XpString XpPathGetExtension(const XpString& path)
{
    // The trailing separator is not dropped here: "/a.b/" has no extension, whereas XpPathSplit
    // gives ".b".
    const int dot = ExtensionStart(path, path.ReverseFind(XP_PATH_SEPARATOR));
    return dot >= 0 ? XpString(path.GetString() + dot) : XpString();
}

XpString XpPathGetFolderName(const XpString& path)
{
    const XpString folder = XpPathNormalizeFolder(path);
    if (IsRoot(folder))
        return XpString();
    // This is -1 when there is no separator, so the copy then starts at 0 and takes the whole
    // text.
    const int separator = folder.ReverseFind(XP_PATH_SEPARATOR);
    return XpString(folder.GetString() + separator + 1);
}
