#pragma once
// The formatting engine behind XpStringT::Format: printf with the Microsoft wide
// conventions, on type-checked arguments.
//
//   %s %c     wide text / character (an XpString, std::wstring or wchar_t*; any integer
//             for %c); %ls %lc %ws %wc the same
//   %S %C     narrow (UTF-8) text / character; %hs %hc the same
//   %d %i %u %o %x %X   integers; h/hh/I32 cut the value to 16/8/32 bits, I64/ll/I/j/z/t
//             widen it to 64 bits, no size (or l) takes the argument at its own width
//   %e %E %f %F %g %G %a %A   reals, %p pointers, %% a percent sign
//   flags - + space # 0, width and precision as numbers or '*'
//
// A conversion whose argument is missing or of the wrong kind, an unknown conversion and
// "%n" give the marker "<!" + the conversion text + ">" in place of output, never
// undefined behaviour. Arguments left over are ignored, as printf does.

#include <span>
#include <string>

#include "foundation/XpFormatArg.h"

class XpFormatter
{
public:
    // The narrow convention (formats of narrow strings) swaps the defaults: "%s" and "%c"
    // take narrow text, "%S" and "%C" wide text; sizes h, l and w mean the same in both.
    enum class Convention
    {
        Wide,
        Narrow
    };

    static void Append(std::wstring& out, const wchar_t* format, std::span<const XpFormatArg> args,
                       Convention convention = Convention::Wide);
    static std::wstring Format(const wchar_t* format, std::span<const XpFormatArg> args,
                               Convention convention = Convention::Wide);

    template <typename... Args>
    static std::wstring Print(const wchar_t* format, const Args&... args)
    {
        const XpFormatArg list[sizeof...(Args) + 1] = {XpFormatArg::From(args)...,
                                                       XpFormatArg::From(0)};
        return Format(format, std::span<const XpFormatArg>(list, sizeof...(Args)));
    }
};
