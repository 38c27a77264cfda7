/*
 * Answers which device lies behind a mount point by loading the library, calling its one export
 * and freeing it again within the same call. The library path is the only state kept between
 * calls; a lock guards it, so it may be changed from another thread while queries run.
 */
#include "foundation/XpStorageDevice.h"

#include <sys/stat.h>

#include <mutex>

#include "devprobe/Devprobe.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpLibrary.h"
#include "foundation/XpSystemInfo.h"

namespace
{

std::mutex g_libraryLock;
XpString g_libraryPath;

// The library for the length of one query.
class LoadedLibrary
{
public:
    explicit LoadedLibrary(const XpString& path) : handle_(XpLibrary::Load(path)) {}
    ~LoadedLibrary() { XpLibrary::Free(handle_); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    XpStgDevGetVenIdAndProdIdFunction Export() const
    {
        return reinterpret_cast<XpStgDevGetVenIdAndProdIdFunction>(
            XpLibrary::Symbol(handle_, "XpStgDevGetVenIdAndProdId"));
    }

private:
    void* handle_;
};

// The text up to its zero, or all of the buffer when the library left none.
XpString TextOf(const wchar_t* buffer)
{
    return XpString(buffer, static_cast<int>(::wcsnlen(buffer, DEVPROBE_TEXT_CHARS)));
}

} // namespace

void XpSetStorageDeviceLibraryPath(const XpString& path)
{
    std::lock_guard<std::mutex> guard(g_libraryLock);
    g_libraryPath = path;
}

XpString XpGetStorageDeviceLibraryPath()
{
    {
        // The lock's own block ends before the module folder is asked, so only the shared path is
        // read under it.
        std::lock_guard<std::mutex> guard(g_libraryLock);
        if (!g_libraryPath.IsEmpty())
            return g_libraryPath;
    }
    return XpGetModuleFolder() + L"libdevprobe.so";
}

XpError XpGetVenIdAndProdId(const XpString& root, bool checkExistence, int* busType, int* vendorId,
                            int* productId, XpString* manufacturer, XpString* description)
{
    if (checkExistence)
    {
        struct stat info
        {
        };
        if (XpFileSys::Stat(XpFileSys::Native(root), &info) != 0)
            return XP_E_FILE_NOT_FOUND;
    }
    int platformId = 0;
    if (XpFailed(XpGetOSVersion(&platformId)))
        return XP_E_GENERIC;
    // The library object must outlive the call through query, because freeing the library can
    // unmap the code that query points to.
    const LoadedLibrary library(XpGetStorageDeviceLibraryPath());
    const XpStgDevGetVenIdAndProdIdFunction query = library.Export();
    if (query == nullptr)
        return XP_E_GENERIC;
    // The texts go to zeroed local buffers first, so the library gets real buffers even when the
    // caller passes null, and a text it leaves unwritten reads as empty.
    wchar_t manufacturerText[DEVPROBE_TEXT_CHARS] = {};
    wchar_t descriptionText[DEVPROBE_TEXT_CHARS] = {};
    const int result =
        query(root.GetString(), busType, vendorId, productId, manufacturerText, descriptionText);
    if (result != 0)
        return result;
    if (manufacturer != nullptr)
        *manufacturer = TextOf(manufacturerText);
    if (description != nullptr)
        *description = TextOf(descriptionText);
    return XP_S_OK;
}
