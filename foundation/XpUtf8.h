#pragma once
// The project's UTF-8 codec, independent of the C locale. A byte that does not start a
// valid UTF-8 sequence decodes to the lone surrogate U+DC00 + byte (U+DC80..U+DCFF) and
// encodes back to that byte, so any byte string, file names above all, survives
// decode + encode unchanged.

#include <cstddef>
#include <string>
#include <string_view>

class XpUtf8
{
public:
    static std::wstring Decode(std::string_view bytes);
    static void DecodeAppend(std::wstring& out, std::string_view bytes);
    static std::string Encode(std::wstring_view text);
    static void EncodeAppend(std::string& out, std::wstring_view text);

    // Length of the valid UTF-8 sequence that starts at bytes (1-4), or 0 when the first
    // byte does not start one within `available` bytes.
    static size_t ValidSequenceLength(const char* bytes, size_t available);

    static bool IsEscape(wchar_t ch) { return ch >= 0xDC80 && ch <= 0xDCFF; }
    static wchar_t EscapeByte(unsigned char byte) { return static_cast<wchar_t>(0xDC00 + byte); }
};
