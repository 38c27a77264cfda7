#pragma once
// The dialogs' values under the program key's "Settings" sub-key. A key or value that
// cannot be opened or read gives the default; a failed write is not reported (the
// setting is only a convenience for the next run).

#include <cstdint>

#include "foundation/XpString.h"

class UiSettings
{
public:
    static uint32_t ReadDword(const XpString& name, uint32_t defaultValue);
    static void WriteDword(const XpString& name, uint32_t value);
    static XpString ReadString(const XpString& name);
    static void WriteString(const XpString& name, const XpString& value);

    // The standard bias of the machine's time zone in minutes (UTC = local + bias), its
    // daylight part not added.
    static int SystemStandardBias();
};
