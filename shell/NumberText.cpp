/*
 * Turns numbers into display text with two independent functions. CountText works on the decimal
 * digits and adds the sign last; SizeText chooses unit and precision together, so that rounding
 * cannot yield "1024 MB" or "10.0 MB".
 */
#include "shell/NumberText.h"

#include <cstdio>
#include <iterator>
#include <string>

XpString CountText(int64_t count)
{
    // Negating in unsigned arithmetic also covers the smallest int64_t, whose magnitude does not
    // fit the signed type.
    const uint64_t magnitude = count < 0 ? 0 - static_cast<uint64_t>(count) : count;
    const std::string digits = std::to_string(magnitude);
    std::wstring text;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        // 65600 has five digits: at i = 2 three remain, giving "65,600".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += L',';
        text += static_cast<wchar_t>(digits[i]);
    }
    if (count < 0)
        text.insert(text.begin(), L'-');
    return XpString(text.c_str());
}

XpString SizeText(uint64_t bytes)
{
    constexpr uint64_t kKilo = 1024;
    constexpr uint64_t kMega = kKilo * 1024;
    wchar_t text[32];
    if (bytes < kMega)
    {
        swprintf(text, 32, L"%llu KB", static_cast<unsigned long long>(bytes / kKilo));
        return XpString(text);
    }
    static const wchar_t* const kUnits[] = {L"MB", L"GB", L"TB"};
    double value = static_cast<double>(bytes) / static_cast<double>(kMega);
    size_t unit = 0;
    // A value that would read 1024 of a unit is one of the next.
    while (unit + 1 < std::size(kUnits) && value >= 1023.5)
    {
        value /= 1024.0;
        ++unit;
    }
    // From 9.95 one decimal would round to 10.0, so 9.96 reads "10 MB".
    swprintf(text, 32, value < 9.95 ? L"%.1f %ls" : L"%.0f %ls", value, kUnits[unit]);
    return XpString(text);
}
