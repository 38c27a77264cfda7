#pragma once
// Texts between the program's strings and the window library's.

#include <wx/string.h>

#include "foundation/XpString.h"

class WxText
{
public:
    static wxString ToWx(const XpString& text)
    {
        return wxString(text.GetString(), static_cast<size_t>(text.GetLength()));
    }
    static XpString FromWx(const wxString& text)
    {
        const std::wstring wide = text.ToStdWstring();
        return XpString(wide.c_str(), static_cast<int>(wide.size()));
    }
};
