#pragma once
// The logger's own number rule for NMEA fields. It is deliberately not strtod: the
// logger writes every measured value with a decimal point, a field without one is a
// broken log, and the result must not depend on the process locale.

#include <cstdint>
#include <string_view>

class NmeaNumber
{
public:
    // Fields longer than this are refused: no value the logger writes comes near it,
    // and its digits could no longer be held exactly.
    static constexpr std::size_t kMaxFieldLength = 19;

    // Reads "int.frac": the part before the point and the digits after it each as a
    // decimal integer, the fraction scaled by one tenth per character after the point and
    // negated when the field begins with '-'. False when the field has no '.' or is
    // longer than kMaxFieldLength; value is then left alone.
    static bool ToReal(std::string_view field, double& value);

    // A leading decimal integer in the manner of the C library's atoi: blanks, an
    // optional sign, then digits up to the first other character; 0 when there are none.
    // Saturates instead of overflowing.
    static int64_t LeadingInteger(std::string_view text);
};
