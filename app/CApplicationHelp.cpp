/*
 * Finds the help page and hands its path to an opener. Show asks GetPath for the page, checks that
 * it exists and calls the function given to SetOpener, or the browser when there is none. The path
 * and the opener are process-wide and share one mutex.
 */
#include "app/CApplicationHelp.h"

#include <mutex>

#include <wx/filename.h>
#include <wx/utils.h>

#include "foundation/XpFileOperation.h"
#include "foundation/XpPath.h"
#include "foundation/XpSpecialFolder.h"

namespace
{

std::mutex lock;
XpString helpPath;
CApplicationHelp::Opener opener;

bool OpenInBrowser(const XpString& path)
{
    const wxString file(path.GetString(), size_t(path.GetLength()));
    return wxLaunchDefaultBrowser(wxFileName::FileNameToURL(wxFileName(file)));
}

} // namespace

XpString CApplicationHelp::DefaultPath()
{
    const XpString folder = XpPathGetFolder(XpGetSpecialFolderPath(false, XP_FOLDER_PROGRAM_PATH));
    return XpPathCombine(XpPathCombine(folder, L"help"), L"950_00.html");
}

XpString CApplicationHelp::GetPath()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // An empty path means not set, so SetPath with an empty string brings the default back.
        if (!helpPath.IsEmpty())
            return helpPath;
    }
    return DefaultPath();
}

void CApplicationHelp::SetPath(const XpString& path)
{
    std::lock_guard<std::mutex> guard(lock);
    helpPath = path;
}

bool CApplicationHelp::Show()
{
    const XpString path = GetPath();
    if (!XpFileOperation::FileExists(path))
        return false;
    // The opener is copied under the lock and called outside it. The mutex is not recursive, so an
    // opener that calls GetPath or SetPath would otherwise deadlock.
    Opener open;
    {
        std::lock_guard<std::mutex> guard(lock);
        open = opener;
    }
    return open ? open(path) : OpenInBrowser(path);
}

void CApplicationHelp::SetOpener(Opener replacement)
{
    std::lock_guard<std::mutex> guard(lock);
    opener = std::move(replacement);
}
