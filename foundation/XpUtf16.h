#pragma once
// Explicit UTF-16 for the formats that carry it (pipe protocol, chunk files, registry
// sizes) and for lengths and orders those formats count in UTF-16 code units. wchar_t is
// UTF-32 here. A lone surrogate (such as an undecodable byte kept by XpUtf8) is written
// as that single unit and read back unchanged; a value beyond U+10FFFF becomes U+FFFD.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class XpUtf16
{
public:
    static std::u16string Encode(std::wstring_view text);
    static std::wstring Decode(std::u16string_view units);

    // Little-endian bytes, no byte-order mark, no terminator.
    static std::vector<uint8_t> EncodeLE(std::wstring_view text);
    // An odd trailing byte decodes to U+FFFD.
    static std::wstring DecodeLE(const void* bytes, size_t byteCount);

    // Number of UTF-16 code units the text takes.
    static size_t UnitCount(std::wstring_view text);
    // Ordinal comparison by unsigned UTF-16 code units: -1, 0 or 1.
    static int Compare(std::wstring_view a, std::wstring_view b);
};
