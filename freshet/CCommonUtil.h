#pragma once
// The template store's folders and the file operations the update run needs. The store
// is the user's own, below the XDG data folder: "Template" (the installed templates
// with "Version.txt"), "Update" (downloads of a run) and "Backup" (the templates being
// replaced). Folders made here are writable by their owner only, since the map view
// runs the script they hold. Tree removal never follows a symbolic link.

#include <cstdint>

#include "foundation/XpString.h"

class CCommonUtil
{
public:
    // $XDG_DATA_HOME/Vemo Corporation/Lumenade/Trailkit, made when missing; false only
    // when there is no data folder.
    static bool GetBaseDirPath(XpString* path);
    // The store's folders, each made when missing.
    static bool GetTemplateDirPath(XpString* path);
    static bool CreateUpdateDirectory(XpString* path);
    static bool GetBackupDirPath(XpString* path);
    // "Version.txt" in "Template"; false (and empty) when the file does not exist.
    static bool GetVersionFilePath(XpString* path);

    static bool PathExists(const XpString& path);
    // One rename; an existing target file is replaced, an existing folder only when empty.
    static bool MoveFolder(const XpString& from, const XpString& to);
    // Swaps two existing folders in one step, so that neither name is ever missing.
    static bool ExchangeFolders(const XpString& first, const XpString& second);
    // True when the folder is gone afterwards (also when it never existed). A symbolic
    // link inside is removed itself, never what it points to.
    static bool RemoveDirectoryTree(const XpString& path);
    static bool IsMissingOrEmptyFolder(const XpString& path);
    static bool CreateEmptyFile(const XpString& path);

    // "a.b.c.d" -> a*1000000 + b*10000 + c*100 + d; missing numbers count as 0.
    static int64_t ParseVersionNumber(const XpString& text);

    // A file path from the server's list ("/js/map.js") as a path below the folder it
    // belongs in ("js/map.js"); false for anything that is absolute after its first '/',
    // climbs ('..'), names the folder itself, or holds '\', control characters or NUL.
    static bool ListPathBelowFolder(const XpString& listPath, XpString* relative);

private:
    static bool GetStoreFolder(const wchar_t* name, XpString* path);
    static bool MakeStoreFolder(const XpString& path);
};
