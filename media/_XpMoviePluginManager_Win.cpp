#include "media/_XpMoviePluginManager_Win.h"

#include <algorithm>
#include <cwctype>

#include "foundation/XpDir.h"
#include "foundation/XpLibrary.h"
#include "foundation/XpPath.h"
#include "foundation/XpRegistry.h"
#include "foundation/XpSystemInfo.h"

namespace
{

bool IsPluginFileName(const XpString& name)
{
    // "MP*.so", compared without regard to case: a plug-in keeps its name however a
    // copy or an archive spelled it.
    const std::wstring_view text = name.View();
    if (text.size() < 5)
        return false;
    auto lower = [](wchar_t ch)
    { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch))); };
    return lower(text[0]) == L'm' && lower(text[1]) == L'p' && text[text.size() - 3] == L'.' &&
           lower(text[text.size() - 2]) == L's' && lower(text[text.size() - 1]) == L'o';
}

std::vector<XpString> ListPluginFiles(const XpString& folder)
{
    std::vector<XpString> paths;
    XpDir dir(folder);
    if (dir.BeginEnum(XP_DIR_FILES, XpString()) != XP_S_OK)
        return paths;
    while (XpSharedPtr<XpAbstractFSObj> entry = dir.NextEntry())
    {
        const XpString path = entry->GetPath();
        if (IsPluginFileName(XpPathGetFileName(path)))
            paths.push_back(path);
    }
    dir.EndEnum();
    return paths;
}

void* FindExport(void* module, const char* name)
{
    return XpLibrary::Symbol(module, name);
}

} // namespace

_XpMoviePluginManager_Win::_XpMoviePluginManager_Win(const XpString& folder) : folder_(folder) {}

_XpMoviePluginManager_Win::~_XpMoviePluginManager_Win()
{
    for (MoviePluginEntry& entry : entries_)
    {
        if (entry.reader != nullptr)
            entry.reader->Release();
        for (IMoviePropertyReader* reserved : entry.reserved)
            if (reserved != nullptr)
                reserved->Release();
        XpLibrary::Free(entry.module);
    }
}

void _XpMoviePluginManager_Win::LoadPlugins()
{
    if (loaded_)
        return;
    loaded_ = true;
    // An empty folder would make the search relative to the working folder and load
    // whatever lies wherever the program was started from.
    if (folder_.IsEmpty())
        return;
    for (const XpString& path : ListPluginFiles(folder_))
        TryLoad(path);
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const MoviePluginEntry& a, const MoviePluginEntry& b)
                     { return a.merit > b.merit; });
}

void _XpMoviePluginManager_Win::TryLoad(const XpString& path)
{
    // Loaded by full path, with the library's own rpath for its dependencies. The library
    // stays mapped after it is freed: the main program loads and frees the plug-ins every time
    // it builds its list of supported types, and unloading libraries that pull in the
    // codec stack is not safe (their dependencies leave destructors and thread-local
    // cleanups behind).
    void* module = XpLibrary::Load(path, true);
    if (module == nullptr)
        return;
    auto isSupported =
        reinterpret_cast<XpMoviePluginIsSupportedType>(FindExport(module, "IsSupportedType"));
    auto getMerit =
        reinterpret_cast<XpMoviePluginGetMeritValue>(FindExport(module, "GetMeritValue"));
    auto isAnalyzable =
        reinterpret_cast<XpMoviePluginIsAnalyzableType>(FindExport(module, "IsAnalyzableType"));
    if (isSupported == nullptr || getMerit == nullptr)
    {
        XpLibrary::Free(module);
        return;
    }
    MoviePluginEntry entry;
    entry.module = module;
    entry.merit = getMerit();
    entry.isSupportedType = isSupported;
    entry.isAnalyzableType = isAnalyzable;
    entries_.push_back(entry);
}

bool _XpMoviePluginManager_Win::IsSupportedType(int formatId)
{
    LoadPlugins();
    for (const MoviePluginEntry& entry : entries_)
        if (entry.isSupportedType(formatId))
            return true;
    return false;
}

void _XpMoviePluginManager_Win::CreatePropertyReaders()
{
    LoadPlugins();
    if (entries_.empty() || readersCreated_)
        return;
    readersCreated_ = true;
    for (MoviePluginEntry& entry : entries_)
    {
        auto create = reinterpret_cast<XpMoviePluginCreateReader>(
            FindExport(entry.module, "CreatePropertyReaderInstance"));
        if (create != nullptr)
            entry.reader = create();
    }
}

int32_t _XpMoviePluginManager_Win::OpenWithType(const XpString& path, int32_t typeCode,
                                                IMoviePropertyReader** reader)
{
    *reader = nullptr;
    int32_t result = XP_MOVIE_OPEN_NOT_SUPPORTED;
    for (const MoviePluginEntry& entry : entries_)
    {
        if (typeCode != XP_MOVIE_TYPE_ANY && !entry.isSupportedType(typeCode))
            continue;
        if (entry.reader == nullptr)
            continue;
        const int32_t opened = entry.reader->Open(path.GetString());
        if (opened == XP_MOVIE_OPEN_OK)
        {
            *reader = entry.reader;
            return XP_MOVIE_OPEN_OK;
        }
        if (opened != XP_MOVIE_OPEN_NOT_SUPPORTED)
            result = opened;
    }
    return result;
}

int32_t _XpMoviePluginManager_Win::Open(const XpString& path, int32_t typeCode,
                                        IMoviePropertyReader** reader)
{
    CreatePropertyReaders();
    if (typeCode != XP_MOVIE_TYPE_ANY)
    {
        const int32_t result = OpenWithType(path, typeCode, reader);
        if (result == XP_MOVIE_OPEN_OK)
            return result;
    }
    return OpenWithType(path, XP_MOVIE_TYPE_ANY, reader);
}

XpString GetSharedComponentFolder()
{
    XpString base;
    if (XpRegistry* key = XpRegistry::OpenKey(XpString(L"Software/Vemo Corporation/Lumenade"),
                                              XP_REG_ROOT_MACHINE, XP_REG_ACCESS_READ))
    {
        base = key->GetString(XpString(L"InstalledLocation"), XpString());
        XpRegistry::Release(key);
    }
    if (base.IsEmpty())
        base = XpPathGetFolder(XpPathGetFolder(XpGetModulePath()));
    // Without any base the joined name would be relative to the working folder.
    if (base.IsEmpty())
        return XpString();
    return XpPathCombine(base, XpString(L"Shared4"));
}
