#pragma once
// Names a photo browser in the machine hive, as the browser's installer would.
#include <string>

// The browser is `exeName` in `folder`; the hive is the one TRAILMARK_REG_MACHINE names.
void NameBrowserInMachineHive(const std::string& folder, const std::wstring& exeName);
