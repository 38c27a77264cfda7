/*
 * Converts field text to numbers without the C library's parsers. ToReal splits the field at its
 * point, reads both halves with LeadingInteger and joins them, so the sign and the scale of the
 * fraction have to be restored separately.
 */
#include "model/NmeaNumber.h"

#include <limits>

namespace
{

// Exact powers of ten: every one up to 10^22 is representable in a double, so a single
// division gives the correctly rounded fraction.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                                   1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

} // namespace

int64_t NmeaNumber::LeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
    {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    {
        negative = text[i] == '-';
        ++i;
    }
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        const int digit = text[i] - '0';
        // Tested before multiplying because signed overflow is undefined: value * 10 + digit fits
        // exactly when value is at most this quotient.
        if (value > (kLimit - digit) / 10)
        {
            return negative ? -kLimit : kLimit;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool NmeaNumber::ToReal(std::string_view field, double& value)
{
    // This bound also keeps the power table index in range, as at most 18 characters can follow
    // the point.
    if (field.size() > kMaxFieldLength)
    {
        return false;
    }
    const std::size_t point = field.find('.');
    if (point == std::string_view::npos)
    {
        return false;
    }
    const std::string_view fractionText = field.substr(point + 1);
    // For "12.05" the fraction text "05" reads as 5 and is divided by 10^2, giving 0.05.
    double fraction = static_cast<double>(LeadingInteger(fractionText));
    fraction /= kPowersOfTen[fractionText.size()];
    // The sign is taken from the text because an integer part of "-0" reads as plain 0; "-0.5"
    // would otherwise come out positive.
    if (!field.empty() && field.front() == '-')
    {
        fraction = -fraction;
    }
    value = static_cast<double>(LeadingInteger(field.substr(0, point))) + fraction;
    return true;
}
