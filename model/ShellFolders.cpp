/*
 * Resolves a folder in one of two ways: a text stored by a setter wins, otherwise the path is
 * built from the system folder. The log and database paths are appended to that result, which ends
 * with a separator or is empty. An empty result is passed on, so a missing system folder does not
 * turn into a relative path such as "Log".
 */
#include "model/ShellFolders.h"

#include <mutex>

#include "foundation/XpPath.h"
#include "foundation/XpSpecialFolder.h"

namespace
{

std::mutex foldersLock;
XpString userDataFolder;
XpString documentsFolder;

XpString WithSeparator(XpString folder)
{
    XpPathAddBackslash(folder);
    return folder;
}

// Takes `set` by reference so that the stored text is first read under the lock, not copied by the
// caller beforehand.
XpString Chosen(const XpString& set, int kind, const wchar_t* below)
{
    {
        std::lock_guard<std::mutex> lock(foldersLock);
        if (!set.IsEmpty())
        {
            return WithSeparator(set);
        }
    }
    const XpString system = XpGetSpecialFolder(kind, false);
    if (system.IsEmpty())
    {
        return XpString();
    }
    return WithSeparator(XpPathCombine(system, below));
}

} // namespace

XpString GetUserDataFolder()
{
    return Chosen(userDataFolder, XP_FOLDER_APPDATA, L"Vemo Corporation/Lumenade/Trailkit");
}

XpString GetDocumentsFolder()
{
    return Chosen(documentsFolder, XP_FOLDER_DOCUMENTS, L"");
}

void SetUserDataFolder(const XpString& folder)
{
    std::lock_guard<std::mutex> lock(foldersLock);
    userDataFolder = folder;
}

void SetDocumentsFolder(const XpString& folder)
{
    std::lock_guard<std::mutex> lock(foldersLock);
    documentsFolder = folder;
}

XpString GetUserLogFolder()
{
    const XpString documents = GetDocumentsFolder();
    return documents.IsEmpty() ? documents : documents + L"Trailmark/Log";
}

XpString GetStartupLogFolder()
{
    const XpString data = GetUserDataFolder();
    return data.IsEmpty() ? data : data + L"Log";
}

XpString GetLogDatabasePath()
{
    const XpString data = GetUserDataFolder();
    return data.IsEmpty() ? data : data + L"DB/logdb";
}
