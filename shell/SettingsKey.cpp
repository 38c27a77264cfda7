/*
 * Opens the key in two steps, the program's key and then "Settings" below it, and hands the second
 * to the caller.
 */
#include "shell/SettingsKey.h"

#include "foundation/XpRegistry.h"
#include "shell/XfRegistryAccess.h"

XpRegistry* OpenSettingsKey(bool forWrite)
{
    XpRegistry* program = forWrite ? XfOpenUserRegistryKeyForWrite(true, L"Trailmark")
                                   : XfOpenUserRegistryKey(true, L"Trailmark");
    if (program == nullptr)
        return nullptr;
    const int access = forWrite ? XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE : XP_REG_ACCESS_READ;
    XpRegistry* settings = program->OpenSubKey(L"Settings", access);
    // The parent is released whether or not the sub-key opened; the caller never sees it.
    XpRegistry::Release(program);
    return settings;
}
