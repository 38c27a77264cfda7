/*
 * Turns a wide path into UTF-8 one character at a time, the range of each deciding between one and
 * four bytes, with escaped raw bytes restored as they were.
 */
#include "atomline/WidePath.h"

namespace atomline
{

// The path must not be null. On false, the output still holds the part converted so far.
bool WidePathToNarrow(const wchar_t* path, std::string& out)
{
    out.clear();
    for (const wchar_t* p = path; *p; ++p)
    {
        uint32_t c = uint32_t(*p);
        // Must come before the surrogate test, whose range contains this one: U+DCE9 gives the
        // byte 0xE9, while U+D800 fails.
        if (c >= 0xDC80 && c <= 0xDCFF)
            out.push_back(char(c - 0xDC00));
        else if (c >= 0xD800 && c <= 0xDFFF)
            return false;
        else if (c < 0x80)
            out.push_back(char(c));
        else if (c < 0x800)
        {
            // U+00E9 gives 0xC3 0xA9.
            out.push_back(char(0xC0 | c >> 6));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back(char(0xE0 | c >> 12));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else if (c <= 0x10FFFF)
        {
            out.push_back(char(0xF0 | c >> 18));
            out.push_back(char(0x80 | (c >> 12 & 0x3F)));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else
            return false;
    }
    return true;
}

} // namespace atomline
