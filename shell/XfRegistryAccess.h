#pragma once
// Opening registry keys below the program's registry area. Every settings reader and
// writer goes through these: the sub-path "Trailmark" with the follow flag names
// "<base>/Trailmark" and, when the machine hive gives that key a "CurrentVersion", the
// version's sub-key under it.
//
// Each returns a new key that the caller releases with XpRegistry::Release, or null when
// the key cannot be opened (also without a framework object).

#include "foundation/XpString.h"

class XpRegistry;

// root: XP_REG_ROOT_USER or XP_REG_ROOT_MACHINE; access: read (1) or read and write (3,
// which creates missing keys).
XpRegistry* XfOpenRegistryKey(const XpString& subPath, bool follow, int root, int access);
XpRegistry* XfOpenMachineRegistryKey(bool follow, const XpString& subPath);
XpRegistry* XfOpenUserRegistryKey(bool follow, const XpString& subPath);
XpRegistry* XfOpenUserRegistryKeyForWrite(bool follow, const XpString& subPath);
// A sub-key of the application key, for reading; null without one or when missing.
XpRegistry* XfOpenAppSubKey(const XpString& name);
// The same for reading and writing, created when missing.
XpRegistry* XfCreateAppSubKey(const XpString& name);
