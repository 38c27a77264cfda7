/*
 * Checks conversion between wide strings, with one wchar_t per code point, and UTF-16 as units or
 * little-endian bytes. Exact encodings are compared first and then decoded back. Broken input and
 * ordering by code unit follow.
 */
#include "foundation/XpUtf16.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/XpUtf8.h"

namespace
{

TEST(XpUtf16Test, SurrogatePairsEncodeAndDecode)
{
    const std::wstring text = L"a\U0001F600\u00E9";
    const std::u16string units = XpUtf16::Encode(text);
    // U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten,
    // 0x200, give DE00.
    EXPECT_EQ(units, (std::u16string{u'a', 0xD83D, 0xDE00, 0x00E9}));
    EXPECT_EQ(XpUtf16::Decode(units), text);
    EXPECT_EQ(XpUtf16::UnitCount(text), 4u);
}

TEST(XpUtf16Test, LittleEndianBytes)
{
    const std::vector<uint8_t> bytes = XpUtf16::EncodeLE(L"A\U00010000");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x41, 0x00, 0x00, 0xD8, 0x00, 0xDC}));
    EXPECT_EQ(XpUtf16::DecodeLE(bytes.data(), bytes.size()), L"A\U00010000");
}

TEST(XpUtf16Test, BrokenInputStaysReadable)
{
    // A lone surrogate survives both ways, so undecodable file-name bytes cross the pipe.
    const std::wstring escaped = XpUtf8::Decode("x\xE9");
    EXPECT_EQ(XpUtf16::Decode(XpUtf16::Encode(escaped)), escaped);
    EXPECT_EQ(XpUtf16::Decode(u"\xD800z"), (std::wstring{wchar_t(0xD800), L'z'}));
    EXPECT_EQ(XpUtf16::Encode(std::wstring(1, wchar_t(0x110000))), u"\xFFFD");

    const uint8_t odd[] = {0x41, 0x00, 0x42};
    // The third byte has no partner, so the half unit becomes one U+FFFD.
    EXPECT_EQ(XpUtf16::DecodeLE(odd, sizeof odd), L"A\uFFFD");
}

TEST(XpUtf16Test, CompareOrdersByCodeUnits)
{
    struct Case
    {
        std::wstring a;
        std::wstring b;
        int expected;
    };
    const Case cases[] = {
        {L"a", L"ab", -1},
        {L"b", L"a", 1},
        {L"abc", L"abc", 0},
        {L"\u8000", L"z", 1},
        // U+10000 starts with the unit D800, which sorts before U+FF00.
        {L"\U00010000", L"\uFF00", -1},
        {L"", L"", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(XpUtf16::Compare(c.a, c.b), c.expected);
        // Swapping the arguments must flip the sign exactly, as results are -1, 0 or 1.
        EXPECT_EQ(XpUtf16::Compare(c.b, c.a), -c.expected);
    }
}

} // namespace
