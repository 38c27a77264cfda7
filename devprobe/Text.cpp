/*
 * Converts between wide strings and UTF-8 bytes in both directions. PathFromWide encodes a path
 * and restores the raw bytes that were carried as escape characters. CopyToWide decodes device
 * texts one character at a time into a bounded buffer and puts a replacement character where the
 * bytes are not valid.
 */
#include "devprobe/Text.h"

namespace devprobe
{

namespace
{

// Picks the shortest form that holds the value. U+00E9 takes two bytes: 0xC0 | 3 and 0x80 | 0x29,
// that is C3 A9.
void AppendUtf8(std::string& out, char32_t ch)
{
    if (ch < 0x80)
    {
        out.push_back(static_cast<char>(ch));
    }
    else if (ch < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
    else if (ch < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

// One character starting at text[i]; advances i. U+FFFD for a byte that starts no valid
// sequence.
char32_t DecodeOne(const std::string& text, size_t& i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (length == 0 || i + static_cast<size_t>(length) > text.size())
    {
        ++i;
        return 0xFFFD;
    }
    // The shift leaves just the payload bits of the lead byte: for length 2 the mask is 0x1F, so
    // C3 gives 3, and a following A9 makes (3 << 6) | 0x29 = 0xE9.
    char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
    {
        const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80)
        {
            // Skips the lead byte alone, so the byte that broke the sequence is decoded in its own
            // right.
            ++i;
            return 0xFFFD;
        }
        ch = (ch << 6) | (next & 0x3F);
    }
    i += static_cast<size_t>(length);
    // Smallest value for each length, indexed by length. It refuses overlong forms: C0 80 decodes
    // to 0, below 0x80. Such a sequence is skipped whole and gives one replacement character.
    static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < minimum[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return 0xFFFD;
    return ch;
}

} // namespace

std::string PathFromWide(const wchar_t* text)
{
    std::string out;
    for (; *text != L'\0'; ++text)
    {
        // An escape gives back its single raw byte, U+DCE9 becoming E9. This test must come before
        // the general encoding, which would write three bytes. Values above U+10FFFF are dropped.
        const char32_t ch = static_cast<char32_t>(*text);
        if (ch >= 0xDC80 && ch <= 0xDCFF)
            out.push_back(static_cast<char>(ch - 0xDC00));
        else if (ch <= 0x10FFFF)
            AppendUtf8(out, ch);
    }
    return out;
}

void CopyToWide(const std::string& text, wchar_t* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    size_t used = 0;
    // One place is kept for the zero, so a size of 256 takes at most 255 characters.
    for (size_t i = 0; i < text.size() && used + 1 < size;)
        buffer[used++] = static_cast<wchar_t>(DecodeOne(text, i));
    buffer[used] = L'\0';
}

} // namespace devprobe
