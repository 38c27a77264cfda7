#pragma once
// The program's "Settings" key in HKEY_CURRENT_USER, followed through the version the
// machine hive names ("Trailmark" + "CurrentVersion"). Released by the caller with
// XpRegistry::Release; null when it cannot be opened (or, for reading, does not exist).
class XpRegistry;

XpRegistry* OpenSettingsKey(bool forWrite);
