/*
 * Decodes bytes to wide text in such a way that encoding gives the same bytes back.
 * ValidSequenceLength decides what counts as UTF-8 and DecodeAppend relies on its answer: a length
 * is decoded as one character, a 0 turns one byte into an escape. EncodeAppend reverses both,
 * which works because no valid sequence can decode into the escape range.
 */
#include "foundation/XpUtf8.h"

namespace
{

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The lowest code point each sequence length may carry; anything below is overlong.
constexpr char32_t kMinimumForLength[5] = {0, 0, 0x80, 0x800, 0x10000};

// Looks at the bit pattern alone. It gives 0 for a continuation byte or F8 and above; C0, C1 and
// F5 to F7 pass here and fail later on the value they decode to.
size_t LengthFromLeadByte(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// Needs a length of 1 to 4 and that many readable bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
char32_t DecodeSequence(const unsigned char* bytes, size_t length)
{
    static constexpr unsigned char kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = bytes[0] & kLeadMask[length];
    for (size_t i = 1; i < length; ++i)
        code = (code << 6) | (bytes[i] & 0x3F);
    return code;
}

void EncodeCodePoint(std::string& out, char32_t code)
{
    if (code < 0x80)
    {
        out.push_back(static_cast<char>(code));
    }
    else if (code < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else if (code < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace

size_t XpUtf8::ValidSequenceLength(const char* bytes, size_t available)
{
    if (available == 0)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    const size_t length = LengthFromLeadByte(b[0]);
    if (length == 0 || length > available)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if (!IsContinuation(b[i]))
            return 0;
    }
    // C0 AF would give 0x2F, below the 0x80 at which two-byte forms start, and is refused.
    const char32_t code = DecodeSequence(b, length);
    // Overlong forms, encoded surrogates and values beyond Unicode are not UTF-8; treating
    // them as bytes keeps the encoding of every decoded text unique.
    if (code < kMinimumForLength[length])
        return 0;
    // ED B2 80 would give U+DC80, the escape for the byte 80, and would encode back to one byte
    // instead of three.
    if (code >= 0xD800 && code <= 0xDFFF)
        return 0;
    if (code > 0x10FFFF)
        return 0;
    return length;
}

void XpUtf8::DecodeAppend(std::wstring& out, std::string_view bytes)
{
    out.reserve(out.size() + bytes.size());
    size_t i = 0;
    while (i < bytes.size())
    {
        const size_t length = ValidSequenceLength(bytes.data() + i, bytes.size() - i);
        if (length == 0)
        {
            // Only one byte is consumed, so a valid character right behind a broken sequence is
            // still found: E2 82 41 gives two escapes and an "A".
            out.push_back(EscapeByte(static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(
            DecodeSequence(reinterpret_cast<const unsigned char*>(bytes.data() + i), length)));
        i += length;
    }
}

std::wstring XpUtf8::Decode(std::string_view bytes)
{
    std::wstring out;
    DecodeAppend(out, bytes);
    return out;
}

void XpUtf8::EncodeAppend(std::string& out, std::wstring_view text)
{
    out.reserve(out.size() + text.size());
    for (wchar_t ch : text)
    {
        const auto code = static_cast<char32_t>(ch);
        // Must come before the surrogate test, since the escapes lie inside the surrogate range.
        if (IsEscape(ch))
        {
            out.push_back(static_cast<char>(code - 0xDC00));
        }
        else if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        {
            // Not a character and not one of our escapes: there are no bytes to give back.
            EncodeCodePoint(out, 0xFFFD);
        }
        else
        {
            EncodeCodePoint(out, code);
        }
    }
}

std::string XpUtf8::Encode(std::wstring_view text)
{
    std::string out;
    EncodeAppend(out, text);
    return out;
}
