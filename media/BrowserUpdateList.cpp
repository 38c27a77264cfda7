#include "media/BrowserUpdateList.h"

#include <cstdint>

#include "foundation/XpFileOperation.h"
#include "foundation/XpIniElement.h"
#include "foundation/XpPath.h"
#include "foundation/XpRegistry.h"
#include "foundation/XpSpecialFolder.h"
#include "foundation/XpSystemInfo.h"
#include "media/KfContentInfoXML.h"

namespace
{

const wchar_t kBrowserKey[] = L"Software/Vemo Corporation/Lumenade/Browser";
const wchar_t kDefaultExeName[] = L"KVXBrowser";
const wchar_t kSourceApp[] = L"Trailmark";
const wchar_t kGroupName[] = L"GPS";

// The browser's folder and file name as the machine's key names them (empty when not).
void ReadBrowserKey(XpString* folder, XpString* name)
{
    XpRegistry* key = XpRegistry::OpenKey(kBrowserKey, XP_REG_ROOT_MACHINE, XP_REG_ACCESS_READ);
    if (!key)
        return;
    const XpString version = key->GetString(L"CurrentVersion", XpString());
    if (XpRegistry* sub = key->OpenSubKey(version, XP_REG_ACCESS_READ))
    {
        *folder = sub->GetString(L"InstalledLocation", XpString());
        *name = sub->GetString(L"ExeName", XpString());
        XpRegistry::Release(sub);
    }
    XpRegistry::Release(key);
}

// Only an absolute path names the browser: a bare or relative name would be looked up
// in the current folder or along PATH, and start whatever program happens to lie there.
bool BrowserExists(const XpString& exe)
{
    return !exe.IsEmpty() && exe[0] == XP_PATH_SEPARATOR && XpFileOperation::FileExists(exe);
}

// A list with the header, the one "GPS" group and the root key of the hand-off's kind.
XpIniElement* StartList(KfContentInfoXML& list, const wchar_t* rootKey, const wchar_t* rootValue)
{
    list.SetHeader(kSourceApp, nullptr, nullptr);
    XpIniElement* group = list.AddGroup(kGroupName);
    list.AddElement(rootKey, XP_INI_STRING, {0, rootValue});
    return group;
}

// One entry holding the path; null when the entry or its file cannot be added.
XpIniElement* AddEntry(XpIniElement* group, const XpString& path)
{
    XpIniElement* contents = KfContentInfoXML::AddContents(group);
    if (!contents || KfContentInfoXML::AddFile(contents, path.GetString()) != XP_S_OK)
        return nullptr;
    return contents;
}

void AddCaptureTime(XpIniElement* contents, double captureTime)
{
    if (contents->AddElement(L"DateTimeOriginal", XP_INI_REAL) != XP_S_OK)
        return;
    if (XpIniElement* node = contents->GetElement(L"DateTimeOriginal"))
        node->SetReal(captureTime);
}

// Saves the list into a new list file and starts the browser with it. The browser is
// started even when no list file could be made, as the browser expects a call per
// hand-off.
void SaveAndStart(KfContentInfoXML& list, const XpString& exe)
{
    const XpString listPath = BrowserImportDataPath();
    if (!listPath.IsEmpty())
        list.SaveFile(listPath);
    XpFileOperation::RunProgram(exe, {XpString(L"/w"), listPath});
}

} // namespace

BrowserUpdateList::BrowserUpdateList() = default;
BrowserUpdateList::~BrowserUpdateList() = default;

void BrowserUpdateList::Add(const XpString& path, double captureTime)
{
    dated_.push_back({path, captureTime});
}

void BrowserUpdateList::AddPath(const XpString& path)
{
    paths_.push_back(path);
}

void BrowserUpdateList::NotifyUpdate()
{
    if (dated_.empty())
        return;
    const XpString exe = GetBrowserExePath();
    if (!BrowserExists(exe))
        return;
    KfContentInfoXML list;
    XpIniElement* group = StartList(list, L"Update", L"SetMainFileOnly");
    for (const Dated& entry : dated_)
    {
        if (XpIniElement* contents = AddEntry(group, entry.path))
            AddCaptureTime(contents, entry.captureTime);
    }
    dated_.clear();
    SaveAndStart(list, exe);
}

void BrowserUpdateList::NotifyGPSUpdate()
{
    const XpString exe = GetBrowserExePath();
    if (!BrowserExists(exe))
        return;
    KfContentInfoXML list;
    XpIniElement* group = StartList(list, L"GPSUpdate", L"");
    for (const XpString& path : paths_)
        AddEntry(group, path);
    paths_.clear();
    SaveAndStart(list, exe);
}

XpString GetBrowserExePath()
{
    XpString folder, name;
    ReadBrowserKey(&folder, &name);
    if (folder.IsEmpty())
    {
        folder = XpGetModuleFolder();
        if (!XpFileOperation::IsDirectory(folder))
            folder.Empty();
    }
    if (name.IsEmpty())
        name = kDefaultExeName;
    return XpPathCombine(folder, name);
}

XpString BrowserImportDataPath()
{
    const XpString appData = XpGetSpecialFolder(XP_FOLDER_APPDATA, false);
    if (appData.IsEmpty())
        return XpString();
    XpString folder;
    folder.Format(L"%s/%s/%s/ImportData", appData, L"Vemo Corporation", L"Lumenade");
    if (!XpFileOperation::IsDirectory(folder))
        XpMakeDirectoryTree(folder);
    int64_t number = XpGetTime64();
    for (uint32_t attempt = 0; attempt < UINT32_MAX; ++attempt, ++number)
    {
        XpString name;
        name.Format(L"%d.xml", static_cast<int32_t>(static_cast<uint32_t>(number)));
        const XpString path = XpPathCombine(folder, name);
        const XpError err = XpCreateNewFile(path);
        if (err == XP_S_OK)
            return path;
        if (err != XP_E_ALREADY_EXISTS)
            return XpString();
    }
    return XpString();
}
