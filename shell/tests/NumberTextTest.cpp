// Numbers in the texts a person reads: counts with grouped thousands, sizes in a unit
// that keeps them short.

#include <gtest/gtest.h>

#include <string>

#include "shell/NumberText.h"

namespace
{

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), static_cast<size_t>(text.GetLength()));
}

TEST(NumberText, CountsGroupTheirThousands)
{
    // The sign takes no part in the grouping. INT64_MIN is listed because its magnitude does not
    // fit in int64_t, so a plain negation would overflow.
    const struct
    {
        int64_t count;
        const wchar_t* text;
    } cases[] = {
        {0, L"0"},          {999, L"999"},
        {1000, L"1,000"},   {10065, L"10,065"},
        {65535, L"65,535"}, {1234567, L"1,234,567"},
        {-1000, L"-1,000"}, {INT64_MIN, L"-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(W(CountText(c.count)), c.text) << c.count;
}

TEST(NumberText, SizesTakeTheLargestUnitThatKeepsThemReadable)
{
    constexpr uint64_t kMB = 1048576;
    // Below ten a size keeps one decimal, from ten on it is whole: 223355 MB / 1024 is about 218.1
    // and reads 218 GB. Kilobytes are the smallest unit, even for 0. Terabytes are the largest, so
    // 5000 TB is not carried further.
    const struct
    {
        uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 KB"},
        {921600, L"900 KB"},
        {kMB, L"1.0 MB"},
        {kMB * 3 / 2, L"1.5 MB"},
        {kMB * 10, L"10 MB"},
        {kMB * 1023, L"1023 MB"},
        {kMB * 1024 - 1, L"1.0 GB"}, // would read 1024 MB
        {kMB * 223355, L"218 GB"},
        {kMB * 1024 * 1024 * 3, L"3.0 TB"},
        {kMB * 1024 * 1024 * 5000, L"5000 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(W(SizeText(c.bytes)), c.text) << c.bytes;
}

} // namespace
