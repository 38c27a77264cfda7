/*
 * Exercises XpString and its narrow counterpart XpStringA. Copies share one buffer until one of
 * them is written to, so several checks compare GetString pointers to tell sharing from copying.
 * Other tests cover capacity steps, arguments that point into the string being changed, cutting,
 * searching, UTF-8 conversion and formatting. The decimal point tests depend on the locale, which
 * ScopedThreadLocale switches for the current thread alone.
 */
#include "foundation/XpString.h"

#include <locale.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{

TEST(XpStringTest, EmptyStringsShareOneBufferPerThread)
{
    XpString a;
    XpString b;
    EXPECT_EQ(a.GetString(), b.GetString());
    a += L"x";
    EXPECT_EQ(a, L"x");
    EXPECT_TRUE(b.IsEmpty());

    const wchar_t* other = nullptr;
    std::thread(
        [&]
        {
            XpString c;
            other = c.GetString();
        })
        .join();
    // Only the addresses are compared; the text behind other must not be read, as its thread has
    // ended.
    EXPECT_NE(other, b.GetString());

    const XpString fromNull(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(fromNull.IsEmpty());
    // A null pointer gives an empty string with a buffer of its own instead of the thread's shared
    // empty one.
    EXPECT_NE(fromNull.GetString(), b.GetString());
    EXPECT_EQ(fromNull.GetCapacity(), 64);
}

TEST(XpStringTest, CapacityMovesInStepsOf64)
{
    XpString grown;
    // 64 characters fill a whole step and leave no place for the terminator, so the capacity goes
    // on to 128.
    grown.Append(std::wstring(64, L'a').c_str());
    EXPECT_EQ(grown.GetCapacity(), 128);

    XpString big(std::wstring(200, L'b').c_str());
    EXPECT_EQ(big.GetCapacity(), 256);
    // A short text makes the string give up its buffer of 256, while the buffer of 128 below is
    // kept. The capacity after an assignment thus depends on what the string held before.
    big = L"0123456789";
    EXPECT_EQ(big.GetCapacity(), 64);

    XpString medium(std::wstring(100, L'c').c_str());
    EXPECT_EQ(medium.GetCapacity(), 128);
    medium = L"0123456789";
    EXPECT_EQ(medium.GetCapacity(), 128);
    EXPECT_EQ(medium, L"0123456789");
}

TEST(XpStringTest, AppendingOwnTextDoublesIt)
{
    XpString s(std::wstring(40, L'q').c_str());
    s.Append(s.GetString()); // 80 characters: the buffer moves while the text is read
    EXPECT_EQ(s, XpString(std::wstring(80, L'q').c_str()));

    XpString t(L"hello world");
    // The source lies inside the string's own buffer: offset 6 of "hello world" is "world", which
    // must be read correctly while the same string is being overwritten.
    t.Assign(t.GetString() + 6);
    EXPECT_EQ(t, L"world");
    t.Append(t.GetString() + 1);
    EXPECT_EQ(t, L"worldorld");
}

TEST(XpStringTest, WritesNeverReachOtherCopies)
{
    XpString a(L"abc");
    XpString b = a;
    EXPECT_EQ(a.GetString(), b.GetString());
    EXPECT_EQ(b[1], L'b'); // reading through a non-const handle does not copy
    EXPECT_EQ(a.GetString(), b.GetString());

    // Writing through the handle gives b a buffer of its own; a keeps the old one.
    b[1] = L'X';
    EXPECT_EQ(a, L"abc");
    EXPECT_EQ(b, L"aXc");

    XpString c = a;
    c.Replace(L"a", L"z");
    EXPECT_EQ(a, L"abc");
    XpString d = a;
    d.SetAt(99, L'!'); // out of range: nothing happens
    EXPECT_EQ(d, L"abc");
}

TEST(XpStringTest, CopyOnWriteUnderThreads)
{
    const XpString shared(L"shared-text");
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&shared, &failures, t]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    XpString mine = shared;
                    XpString again = mine;
                    // Both writes start from a buffer that other threads are copying at the same
                    // time. Each must part from it first, or the change would show in shared.
                    mine.AppendFormat(L"-%d", t);
                    again[0] = L'S';
                    if (shared != L"shared-text" || again != L"Shared-text")
                        ++failures;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(shared, L"shared-text");
}

TEST(XpStringTest, CutsAndSearches)
{
    const XpString abc(L"abc");
    EXPECT_TRUE(abc.Left(-1).IsEmpty());
    EXPECT_TRUE(abc.Right(-1).IsEmpty());
    // Asking for more than the whole length gives back the same buffer, not a copy.
    EXPECT_EQ(abc.Left(99).GetString(), abc.GetString());
    EXPECT_EQ(abc.Left(2), L"ab");
    EXPECT_EQ(abc.Right(2), L"bc");
    // A start beyond the end gives the whole text, so callers cannot count on an empty result.
    EXPECT_EQ(abc.Mid(5, 2), L"abc");
    EXPECT_EQ(abc.Mid(1, 1), L"b");
    EXPECT_EQ(abc.Mid(1), L"bc");

    const XpString abab(L"abab");
    // The result counts from the start of the text, not from the position where the search began.
    EXPECT_EQ(abab.Find(L"b", 2), 3);
    EXPECT_EQ(abab.Find(L"z"), -1);
    EXPECT_EQ(abab.Find(L"b", 9), -1);
    EXPECT_EQ(abab.ReverseFind(L'a'), 2);
    EXPECT_EQ(abab.ReverseFind(L'z'), -1);
}

TEST(XpStringTest, Replace)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* pattern;
        const wchar_t* replacement;
        const wchar_t* expected;
        int count;
    };
    // Matches are taken from left to right without overlap: "aa" fits once into "aaa" and leaves
    // the last letter, giving "ba". A null replacement deletes just as an empty one does, and an
    // empty pattern matches nothing.
    const Case cases[] = {
        {L"aba", L"a", L"xyz", L"xyzbxyz", 2}, {L"abab", L"ab", L"", L"", 2},
        {L"abab", L"ab", nullptr, L"", 2},     {L"aaa", L"aa", L"b", L"ba", 1},
        {L"abc", L"", L"x", L"abc", 0},        {L"abc", L"z", L"x", L"abc", 0},
    };
    for (const Case& c : cases)
    {
        XpString s(c.text);
        EXPECT_EQ(s.Replace(c.pattern, c.replacement), c.count) << c.text;
        EXPECT_EQ(s, c.expected) << c.text;
    }
}

TEST(XpStringTest, CompareOrdersByCodeUnits)
{
    EXPECT_EQ(XpString(L"a").Compare(L"ab"), -1);
    EXPECT_EQ(XpString(L"b").Compare(L"a"), 1);
    EXPECT_EQ(XpString(L"b").Compare(L"b"), 0);
    // As a signed 16-bit number U+8000 would be negative and sort before the tilde; it must
    // compare as the larger.
    EXPECT_EQ(XpString(L"\u8000").Compare(L"~"), 1);
    EXPECT_EQ(XpString(L"ABC").CompareNoCase(L"abc"), 0);
    EXPECT_LT(XpString(L"abc").CompareNoCase(L"ABD"), 0);
    EXPECT_EQ(XpString(L"\u00C9T\u00C9").CompareNoCase(L"\u00E9t\u00E9"), 0);
    EXPECT_TRUE(XpString(L"a") != XpString(L"b"));
    EXPECT_TRUE(L"a" == XpString(L"a"));
}

TEST(XpStringTest, NarrowAndWideConvertThroughUtf8)
{
    const XpStringA utf8("\xC3\xA9");
    EXPECT_EQ(utf8.ToWide(), L"\u00E9");
    // This byte alone is not valid UTF-8. It still becomes one wide character and comes back as
    // the same byte, so the round trip loses nothing.
    const XpStringA latin1("\xE9");
    const XpString wide(latin1);
    EXPECT_EQ(wide.GetLength(), 1);
    EXPECT_EQ(XpStringA(wide), "\xE9");

    const XpString text(L"z\u20ACz");
    EXPECT_EQ(text.ToNarrow(), "z\xE2\x82\xAC"
                               "z");
}

TEST(XpStringTest, NarrowLeftNeverSplitsACharacter)
{
    const XpStringA model("ab\xE2\x82\xAC");
    // The euro sign fills bytes 2 to 4, so a cut at 3 or 4 falls back to 2, and only 5 keeps it.
    EXPECT_EQ(model.Left(3), "ab");
    EXPECT_EQ(model.Left(4), "ab");
    EXPECT_EQ(model.Left(5).GetString(), model.GetString());
    const XpStringA broken("ab\xE9\xE9");
    // No continuation bytes follow here, so there is no character to keep whole and the cut stays
    // at 3.
    EXPECT_EQ(broken.Left(3), "ab\xE9");
}

TEST(XpStringTest, ConcatenationAndLongFormat)
{
    EXPECT_EQ(XpString(L"ab") + XpString(L"cd"), L"abcd");
    EXPECT_EQ(XpString(L"ab") + L"cd", L"abcd");
    EXPECT_EQ(L"ab" + XpString(L"cd"), L"abcd");

    const std::wstring longText(300, L'x');
    XpString s;
    s.Format(L"[%s]", longText.c_str());
    EXPECT_EQ(s.GetLength(), 302);
    // The I64 length prefix is accepted for 64-bit integers. Two to the power of 40 has 13 digits,
    // hence the 13 characters checked below.
    s.AppendFormat(L"%I64d", int64_t(1) << 40);
    EXPECT_EQ(s.Right(13), L"1099511627776");
}

// Switches the current thread to a named locale for as long as the object lives. If the system
// lacks that locale, newlocale returns null, nothing is switched, and Active lets the test skip
// itself.
class ScopedThreadLocale
{
public:
    explicit ScopedThreadLocale(const char* name)
        : locale_(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr)))
    {
        if (locale_ != nullptr)
            previous_ = uselocale(locale_);
    }
    ~ScopedThreadLocale()
    {
        if (locale_ == nullptr)
            return;
        // The thread must leave the locale before it is freed, so the previous one goes back
        // first.
        uselocale(previous_);
        freelocale(locale_);
    }
    bool Active() const { return locale_ != nullptr; }

private:
    locale_t locale_;
    locale_t previous_ = nullptr;
};

TEST(XpStringTest, LocalizeDecimalPointUnderFullStop)
{
    ScopedThreadLocale locale("C");
    XpString text(L"3,25");
    XpLocalizeDecimalPoint(text);
    EXPECT_EQ(text, L"3.25");
    wchar_t raw[] = L"7";
    XpLocalizeDecimalPoint(raw);
    EXPECT_STREQ(raw, L"7");
}

TEST(XpStringTest, LocalizeDecimalPointUnderComma)
{
    ScopedThreadLocale locale("de_DE.UTF-8");
    if (!locale.Active())
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    // The full stop turns into a comma and the comma already there stays. One character replaces
    // another, so the text keeps its length and fits the array.
    wchar_t text[] = L"1.5,2";
    XpLocalizeDecimalPoint(text);
    EXPECT_STREQ(text, L"1,5,2");
}

} // namespace
