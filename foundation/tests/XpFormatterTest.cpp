/*
 * Pins down the text that XpFormatter::Print and the Format methods of the string classes produce
 * from printf-like formats. Two tests build a table of expected and actual texts, so the
 * formatting is done while the array is initialised and the loop after it only compares. The other
 * tests feed in text with no valid encoding and repeat the basics for narrow strings. A specifier
 * that cannot be honoured yields a visible marker in the output, never an error code.
 */
#include "foundation/XpFormatter.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "foundation/XpString.h"

namespace
{

// In a wide format %s and %ls take wide text, while %S and %hs take narrow text, which is decoded
// from UTF-8: the bytes C3 A4 come out as U+00E4.
TEST(XpFormatterTest, MicrosoftWideConventions)
{
    const XpString key(L"k\u00E9y");
    const XpStringA narrow("n\xC3\xA4");
    const std::string stdNarrow = "std";
    // Typed as a wide pointer so that %s sees a null string of the right kind and prints (null).
    const wchar_t* nullText = nullptr;
    struct Case
    {
        std::wstring expected;
        std::wstring actual;
    };
    // Sizes in the specifier cut the value: 70000 as %hd is 70000 - 65536 = 4464, and -1 as %hhu
    // is 255. A plain %d still prints a 64-bit argument whole. A negative star width means
    // left-aligned, so -4 with 7 gives a 7 and three spaces. Surplus arguments are ignored.
    const Case cases[] = {
        {L"k\u00E9y=1099511627776", XpFormatter::Print(L"%s=%I64d", key, int64_t(1) << 40)},
        {L"-5 18446744073709551611", XpFormatter::Print(L"%I64d %I64u", int64_t(-5), int64_t(-5))},
        {L"fffffffffffffffb FFFFFFFF", XpFormatter::Print(L"%I64x %X", int64_t(-5), -1)},
        {L"n\u00E4|n\u00E4|std", XpFormatter::Print(L"%S|%hs|%S", narrow, narrow, stdNarrow)},
        {L"wide|lit", XpFormatter::Print(L"%ls|%ws", std::wstring(L"wide"), L"lit")},
        {L"\u20AC-A", XpFormatter::Print(L"%c-%C", L'\u20AC', 'A')},
        {L"[   ab][ab   ][a]", XpFormatter::Print(L"[%5s][%-5s][%.1s]", L"ab", L"ab", L"ab")},
        {L"[  42][42  ][0042][+42]", XpFormatter::Print(L"[%4d][%-4d][%04d][%+d]", 42, 42, 42, 42)},
        {L"[   7][7   ][1.50]", XpFormatter::Print(L"[%*d][%*d][%.*f]", 4, 7, -4, 7, 2, 1.5)},
        {L"3.14 1.000000e+00", XpFormatter::Print(L"%.2f %e", 3.14159, 1.0)},
        {L"4294967295 4464 255", XpFormatter::Print(L"%u %hd %hhu", -1, 70000, -1)},
        {L"100%", XpFormatter::Print(L"%d%%", 100)},
        {L"(null)", XpFormatter::Print(L"%s", nullText)},
        {L"0000000000000000", XpFormatter::Print(L"%p", nullptr)},
        {L"9223372036854775807", XpFormatter::Print(L"%d", INT64_MAX)},
        {L"a b", XpFormatter::Print(L"a b", 1, 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// The marker repeats the specifier as written, and the text before it is kept. It covers an
// argument of the wrong type, a missing argument, an unknown letter, %n, an oversized width and a
// format that ends inside a specifier.
TEST(XpFormatterTest, MismatchesShowAMarker)
{
    struct Case
    {
        std::wstring expected;
        std::wstring actual;
    };
    const Case cases[] = {
        {L"x=<!%d>", XpFormatter::Print(L"x=%d", L"text")},
        {L"<!%s>", XpFormatter::Print(L"%s", 5)},
        {L"<!%s>", XpFormatter::Print(L"%s", "narrow")},
        {L"<!%S>", XpFormatter::Print(L"%S", XpString(L"wide"))},
        {L"1 <!%d>", XpFormatter::Print(L"%d %d", 1)},
        {L"<!%.2f>", XpFormatter::Print(L"%.2f", 3)},
        {L"<!%n>", XpFormatter::Print(L"%n", 1)},
        {L"<!%y>", XpFormatter::Print(L"%y", 1)},
        {L"<!%*d>", XpFormatter::Print(L"%*d", L"w", 1)},
        {L"<!%99999999d>", XpFormatter::Print(L"%99999999d", 1)},
        {L"abc<!%>", XpFormatter::Print(L"abc%")},
        {L"abc<!%-5>", XpFormatter::Print(L"abc%-5")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// Text that no encoding accepts must pass through; the formatter never stalls on it.
TEST(XpFormatterTest, UnencodableTextPassesThrough)
{
    // A lone surrogate and a value just above U+10FFFF, the last code point. The second needs a
    // wchar_t wider than 16 bits.
    const std::wstring odd{L'a', wchar_t(0xD800), wchar_t(0x110000), L'b'};
    EXPECT_EQ(XpFormatter::Print(L"%s", odd), odd);
    // The same characters now stand in the format itself, which is scanned by other rules than an
    // argument.
    const std::wstring format = L"<" + odd + L"%d>";
    EXPECT_EQ(XpFormatter::Print(format.c_str(), 7), L"<" + odd + L"7>");
    // The byte FF can never occur in UTF-8, so it is mapped to DC00 + FF = DCFF instead of being
    // lost.
    EXPECT_EQ(XpFormatter::Print(L"%S", "\xFF"), std::wstring(1, wchar_t(0xDCFF)));
    XpString chars(L"q");
    EXPECT_EQ(XpFormatter::Print(L"%c", chars[0]), L"q");

    // 5000 surrogates plus the exclamation mark make 5001, so a long result is not cut short
    // either.
    const std::wstring longOdd(5000, wchar_t(0xDFFF));
    XpString s;
    s.Format(L"%s!", longOdd);
    EXPECT_EQ(s.GetLength(), 5001);
}

// In a narrow format the roles swap: %s takes narrow text and %S takes wide text, which is written
// as UTF-8, so U+00E9 becomes C3 A9.
TEST(XpFormatterTest, NarrowStringsUseTheNarrowConvention)
{
    XpStringA s;
    s.Format("%s/%S/%d/%c", "\xC3\xA9", L"\u00E9", 3, 'x');
    EXPECT_EQ(s, "\xC3\xA9/\xC3\xA9/3/x");
    s.Format("%s", L"wide");
    EXPECT_EQ(s, "<!%s>");
}

} // namespace
