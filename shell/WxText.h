#pragma once
// Texts between the program's strings and the window library's.

#include <wx/string.h>

#include "foundation/XpString.h"
#include "foundation/XpUtf8.h"

class WxText
{
public:
    // A byte that was not UTF-8 (held as U+DC80 + byte) cannot reach the toolkit as it
    // is: it would show as replacement marks and make the text layer complain. It is
    // shown as the Latin-1 character of that byte, the likeliest meaning of a lone high
    // byte in a file name, or as "\xNN" where Latin-1 has only a control character
    // there. Any other lone surrogate shows as the replacement character.
    static wxString ToWx(const XpString& text)
    {
        const wchar_t* chars = text.GetString();
        const size_t length = static_cast<size_t>(text.GetLength());
        size_t clean = 0;
        while (clean < length && !IsSurrogate(chars[clean]))
            ++clean;
        if (clean == length)
            return wxString(chars, length);
        wxString shown(chars, clean);
        for (size_t i = clean; i < length; ++i)
            AppendShown(shown, chars[i]);
        return shown;
    }
    static XpString FromWx(const wxString& text)
    {
        const std::wstring wide = text.ToStdWstring();
        return XpString(wide.c_str(), static_cast<int>(wide.size()));
    }

private:
    static bool IsSurrogate(wchar_t ch) { return ch >= 0xD800 && ch <= 0xDFFF; }
    static void AppendShown(wxString& shown, wchar_t ch)
    {
        if (!IsSurrogate(ch))
            shown += ch;
        else if (!XpUtf8::IsEscape(ch))
            shown += wxUniChar(0xFFFD);
        else if (ch - 0xDC00 >= 0xA0)
            shown += wxUniChar(static_cast<unsigned>(ch - 0xDC00));
        else
            shown += wxString::Format(wxT("\\x%02X"), static_cast<unsigned>(ch - 0xDC00));
    }
};
