/*
 * Joins the application's base path with an optional sub-path, extends it on request by a version,
 * and opens the result under the given root. The machine and user openers only fix the root and
 * the access for XfOpenRegistryKey. The two sub-key functions start from the application's open
 * key instead and look up no version.
 */
#include "shell/XfRegistryAccess.h"

#include "foundation/XpPath.h"
#include "foundation/XpRegistry.h"
#include "shell/XfApplication.h"

namespace
{

const wchar_t kCurrentVersion[] = L"CurrentVersion";
constexpr int kReadWrite = XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE;

// The path with the version that the machine hive names for it, when it names one.
XpString FollowCurrentVersion(const XpString& path)
{
    // The version is read from the machine hive even when the caller opens a user key, so both
    // roots lead to the same version's sub-key.
    XpRegistry* machine = XpRegistry::OpenKey(path, XP_REG_ROOT_MACHINE, XP_REG_ACCESS_READ);
    if (machine == nullptr)
        return path;
    XpString version;
    if (machine->HasValue(XpString(kCurrentVersion)))
        version = machine->GetString(XpString(kCurrentVersion), XpString());
    XpRegistry::Release(machine);
    // An empty value counts as no version and leaves the path as it was; a value of "2.0" appends
    // "2.0" as a further path part.
    return version.IsEmpty() ? path : XpPathCombine(path, version);
}

XpRegistry* OpenAppSubKey(const XpString& name, int access)
{
    XfApplication* application = XfGetApplication();
    if (application == nullptr || application->GetApplicationKey() == nullptr)
        return nullptr;
    return application->GetApplicationKey()->OpenSubKey(name, access);
}

} // namespace

XpRegistry* XfOpenRegistryKey(const XpString& subPath, bool follow, int root, int access)
{
    XfApplication* application = XfGetApplication();
    if (application == nullptr)
        return nullptr;
    XpString path = application->GetRegistryBasePath();
    if (!subPath.IsEmpty())
        path = XpPathCombine(path, subPath);
    // Done after the sub-path is joined, so the version is looked up in the sub-key itself and not
    // in the base key.
    if (follow)
        path = FollowCurrentVersion(path);
    return XpRegistry::OpenKey(path, root, access);
}

XpRegistry* XfOpenMachineRegistryKey(bool follow, const XpString& subPath)
{
    return XfOpenRegistryKey(subPath, follow, XP_REG_ROOT_MACHINE, XP_REG_ACCESS_READ);
}

XpRegistry* XfOpenUserRegistryKey(bool follow, const XpString& subPath)
{
    return XfOpenRegistryKey(subPath, follow, XP_REG_ROOT_USER, XP_REG_ACCESS_READ);
}

XpRegistry* XfOpenUserRegistryKeyForWrite(bool follow, const XpString& subPath)
{
    return XfOpenRegistryKey(subPath, follow, XP_REG_ROOT_USER, kReadWrite);
}

XpRegistry* XfOpenAppSubKey(const XpString& name)
{
    return OpenAppSubKey(name, XP_REG_ACCESS_READ);
}

XpRegistry* XfCreateAppSubKey(const XpString& name)
{
    return OpenAppSubKey(name, kReadWrite);
}
