/*
 * Writes the browser's version number into the parent key, then its folder and executable name
 * into the subkey named after that version.
 */
#include "BrowserKey.h"

#include <gtest/gtest.h>

#include "foundation/XpRegistry.h"
#include "foundation/XpString.h"

void NameBrowserInMachineHive(const std::string& folder, const std::wstring& exeName)
{
    XpRegistry* key =
        XpRegistry::OpenKey(L"Software/Vemo Corporation/Lumenade/Browser", XP_REG_ROOT_MACHINE,
                            XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE);
    ASSERT_NE(key, nullptr);
    key->SetString(L"CurrentVersion", L"3.1");
    // The subkey name must equal the CurrentVersion value above.
    XpRegistry* version = key->OpenSubKey(L"3.1", XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE);
    // ASSERT_NE leaves only this function; the calling test runs on.
    ASSERT_NE(version, nullptr);
    version->SetString(L"InstalledLocation", XpStringA(folder.c_str()).ToWide());
    version->SetString(L"ExeName", XpString(exeName.c_str()));
    XpRegistry::Release(version);
    XpRegistry::Release(key);
}
