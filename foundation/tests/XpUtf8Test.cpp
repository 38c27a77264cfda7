/*
 * Checks decoding of bytes to wide text and encoding back. Bytes outside a valid sequence are
 * escaped as single code points that encode to the same bytes again, so arbitrary file names
 * survive. A table runs both directions, a sweep covers byte pairs, and the rest covers
 * unencodable values and sequence lengths.
 */
#include "foundation/XpUtf8.h"

#include <string>

#include <gtest/gtest.h>

namespace
{

struct DecodeCase
{
    const char* name;
    std::string bytes;
    std::wstring text;
};

TEST(XpUtf8Test, DecodesValidTextAndEscapesEveryBrokenByte)
{
    // An escape is 0xDC00 plus the byte, so E9 becomes DCE9. A bad sequence is escaped byte by
    // byte.
    const DecodeCase cases[] = {
        {"ascii", "abc", L"abc"},
        {"two bytes", "\xC3\xA9", L"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", L"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"lone latin-1 byte", "caf\xE9", std::wstring(L"caf") + wchar_t(0xDCE9)},
        {"overlong slash", "\xC0\xAF", {wchar_t(0xDCC0), wchar_t(0xDCAF)}},
        {"encoded surrogate", "\xED\xA0\x80", {wchar_t(0xDCED), wchar_t(0xDCA0), wchar_t(0xDC80)}},
        {"beyond unicode",
         "\xF4\x90\x80\x80",
         {wchar_t(0xDCF4), wchar_t(0xDC90), wchar_t(0xDC80), wchar_t(0xDC80)}},
        {"truncated at end", "a\xE2\x82", {L'a', wchar_t(0xDCE2), wchar_t(0xDC82)}},
        {"stray continuation", "\x80z", {wchar_t(0xDC80), L'z'}},
        {"embedded zero", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const DecodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XpUtf8::Decode(c.bytes), c.text);
        EXPECT_EQ(XpUtf8::Encode(c.text), c.bytes);
    }
}

// File names are arbitrary bytes: every one must come back exactly.
TEST(XpUtf8Test, EveryByteStringRoundTrips)
{
    for (int a = 0; a < 256; ++a)
    {
        for (int b = 0; b < 256; ++b)
        {
            // The trailing continuation bytes let a pair begin longer sequences: F0 9F takes both,
            // while C3 A9 leaves them as strays.
            const std::string bytes{static_cast<char>(a), static_cast<char>(b), '\xBF', '\x80'};
            ASSERT_EQ(XpUtf8::Encode(XpUtf8::Decode(bytes)), bytes) << a << "," << b;
        }
    }
}

TEST(XpUtf8Test, NonCharactersEncodeAsReplacement)
{
    const std::wstring text{wchar_t(0xD800), wchar_t(0xDC10), wchar_t(0x110000)};
    // DC10 is no escape, because escapes start at DC80: bytes below 80 are plain ASCII.
    EXPECT_EQ(XpUtf8::Encode(text), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(XpUtf8Test, ValidSequenceLength)
{
    EXPECT_EQ(XpUtf8::ValidSequenceLength("\xE2\x82\xAC", 3), 3u);
    EXPECT_EQ(XpUtf8::ValidSequenceLength("\xE2\x82\xAC", 2), 0u);
    EXPECT_EQ(XpUtf8::ValidSequenceLength("\x82", 1), 0u);
    EXPECT_EQ(XpUtf8::ValidSequenceLength("", 0), 0u);
}

} // namespace
