#pragma once
// The program's texts: each asks the framework object's strings managers in load order
// and returns the first non-empty answer; empty when none answers, when the key is
// missing or when there is no framework object. Safe on any thread.

#include <array>
#include <span>

#include "foundation/XpFormatArg.h"
#include "foundation/XpString.h"

XpString XfGetString(const XpString& keyPath);
XpString XfGetChoiceString(const XpString& keyPath, const XpString& choice);

// Longest text a formatted lookup gives; longer results are cut.
constexpr int kXfFormatMaxLength = 4095;

// The key's text used as a printf-style format (Microsoft wide conventions: "%s" takes
// wide text, an XpString among them); arguments that do not fit their conversion show a
// marker instead of undefined behaviour. An empty text stays empty.
XpString XfFormatStringV(const XpString& keyPath, std::span<const XpFormatArg> args);

template <typename... Args> XpString XfFormatString(const XpString& keyPath, const Args&... args)
{
    const std::array<XpFormatArg, sizeof...(Args)> list{XpFormatArg::From(args)...};
    return XfFormatStringV(keyPath, std::span<const XpFormatArg>(list));
}
