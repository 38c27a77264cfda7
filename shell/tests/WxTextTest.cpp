// What the window library is handed for texts that hold bytes which were not UTF-8: file
// names on Linux may hold any byte, and the toolkit must get valid text it can show.

#include <gtest/gtest.h>

#include <string>

#include "foundation/XpUtf8.h"
#include "shell/WxText.h"

namespace
{

XpString Decoded(const std::string& bytes)
{
    const std::wstring wide = XpUtf8::Decode(bytes);
    return XpString(wide.c_str(), static_cast<int>(wide.size()));
}

TEST(WxText, BytesThatWereNotUtf8AreShownReadably)
{
    const struct
    {
        const char* bytes;
        const wchar_t* shown;
    } cases[] = {
        {"plain.jpg", L"plain.jpg"},
        {"caf\xC3\xA9.jpg", L"caf\u00E9.jpg"}, // UTF-8 stays as it is
        {"caf\xE9.jpg", L"caf\u00E9.jpg"},     // a Latin-1 byte: its character
        {"\xFF\xA0x", L"\u00FF\u00A0x"},       // the ends of that range
        {"a\x80\x9F.jpg", L"a\\x80\\x9F.jpg"}, // control characters there: escaped
        {"\xE9", L"\u00E9"},                   // nothing around it
        {"\xC3", L"\u00C3"},                   // a cut UTF-8 sequence
    };
    for (const auto& c : cases)
    {
        const wxString shown = WxText::ToWx(Decoded(c.bytes));
        EXPECT_EQ(shown.ToStdWstring(), std::wstring(c.shown)) << c.bytes;
        // The toolkit gets it as UTF-8 without loss.
        EXPECT_EQ(wxString::FromUTF8(shown.utf8_str()), shown) << c.bytes;
    }
}

TEST(WxText, ALoneSurrogateOutsideTheByteRangeShowsAsTheReplacementCharacter)
{
    const wchar_t text[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    EXPECT_EQ(WxText::ToWx(XpString(text)).ToStdWstring(), std::wstring(L"a\uFFFDb"));
}

} // namespace
