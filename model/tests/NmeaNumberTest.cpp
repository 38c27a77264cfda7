/*
 * Checks the two conversions of NMEA field text: ToReal, which reports whether it converted, and
 * LeadingInteger, which returns a number for whatever it is given.
 */
#include <gtest/gtest.h>

#include "model/NmeaNumber.h"

namespace
{

struct NumberCase
{
    const char* field;
    bool converts;
    double value;
};

class NmeaNumberTest : public testing::TestWithParam<NumberCase>
{
};

TEST_P(NmeaNumberTest, ConvertsByTheLoggerRule)
{
    const NumberCase& c = GetParam();
    // The start value must survive a refused field, so the zeros in the refused rows of the table
    // are never compared.
    double value = -999.0;
    EXPECT_EQ(NmeaNumber::ToReal(c.field, value), c.converts);
    EXPECT_DOUBLE_EQ(value, c.converts ? c.value : -999.0);
}

// A field needs a decimal point, so "12" is refused while "7." and ".5" convert. In "1.7*39" four
// characters follow the point, so the 7 counts as 7/10000 and gives 1.0007.
INSTANTIATE_TEST_SUITE_P(
    Fields, NmeaNumberTest,
    testing::Values(NumberCase{"12.5", true, 12.5}, NumberCase{"-0.5", true, -0.5},
                    NumberCase{"-12.25", true, -12.25}, NumberCase{"3539.1234", true, 3539.1234},
                    NumberCase{"101532.000", true, 101532.0}, NumberCase{"0.05", true, 0.05},
                    NumberCase{".5", true, 0.5}, NumberCase{"7.", true, 7.0},
                    // Characters after the digits still count as places.
                    NumberCase{"1.7*39", true, 1.0007},
                    NumberCase{"123456789.123456789", true, 123456789.123456789},
                    NumberCase{"1234567890.123456789", false, 0}, NumberCase{"12", false, 0},
                    NumberCase{"", false, 0}, NumberCase{"050308", false, 0}));

// Leading blanks and a sign are accepted and reading stops at the first other character. Text
// without leading digits gives 0, and a number too large stays at INT64_MAX.
TEST(NmeaNumberTest, LeadingInteger)
{
    EXPECT_EQ(NmeaNumber::LeadingInteger("083"), 83);
    EXPECT_EQ(NmeaNumber::LeadingInteger(" 46*75"), 46);
    EXPECT_EQ(NmeaNumber::LeadingInteger("-12x"), -12);
    EXPECT_EQ(NmeaNumber::LeadingInteger(""), 0);
    EXPECT_EQ(NmeaNumber::LeadingInteger("*1F"), 0);
    EXPECT_EQ(NmeaNumber::LeadingInteger("99999999999999999999999"), INT64_MAX);
}

} // namespace
