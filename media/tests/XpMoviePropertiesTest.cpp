// Movie properties: typed getters with their three refusals, first value kept.
#include <gtest/gtest.h>

#include "media/XpMovieProperties.h"

namespace
{

TEST(XpMoviePropertiesTest, GettersAnswerByKindAndKey)
{
    XpMovieProperties properties;
    properties.SetInt32(-1, 0x10000, -5);
    properties.SetUInt32(0, 0x30000, 640);
    properties.SetUInt64(0, 0x30006, 0x123456789ULL);
    properties.SetBlockValue(2);

    int32_t i32 = 99;
    uint32_t u32 = 99;
    uint64_t u64 = 99;
    EXPECT_EQ(properties.GetInt32(-1, 0x10000, &i32), XP_S_OK);
    EXPECT_EQ(i32, -5);
    EXPECT_EQ(properties.GetUInt32(0, 0x30000, &u32), XP_S_OK);
    EXPECT_EQ(u32, 640u);
    EXPECT_EQ(properties.GetUInt64(0, 0x30006, &u64), XP_S_OK);
    EXPECT_EQ(u64, 0x123456789ULL);
    EXPECT_EQ(properties.GetBlockValue(), 2);

    // Another kind, a missing key (also the same id on another stream), a null output
    // even for a missing key; the output stays as it was in each case.
    i32 = 7;
    EXPECT_EQ(properties.GetInt32(0, 0x30000, &i32), XP_E_MOVIE_PROP_TYPE);
    EXPECT_EQ(properties.GetInt32(1, 0x30000, &i32), XP_E_MOVIE_PROP_MISSING);
    EXPECT_EQ(properties.GetInt32(1, 0x10000, &i32), XP_E_MOVIE_PROP_MISSING);
    EXPECT_EQ(i32, 7);
    EXPECT_EQ(properties.GetUInt32(5, 5, nullptr), XP_E_MOVIE_NO_OUTPUT);
    EXPECT_EQ(properties.GetUInt64(0, 0x30000, &u64), XP_E_MOVIE_PROP_TYPE);
}

TEST(XpMoviePropertiesTest, FirstValueStaysAndTextOrDoubleNeverSucceed)
{
    XpMovieProperties properties;
    properties.SetUInt32(0, 1, 10);
    properties.SetUInt32(0, 1, 20);
    properties.SetInt32(0, 1, -1);
    uint32_t u32 = 0;
    EXPECT_EQ(properties.GetUInt32(0, 1, &u32), XP_S_OK);
    EXPECT_EQ(u32, 10u);

    XpString text(L"unchanged");
    double number = 1.5;
    EXPECT_EQ(properties.GetString(0, 1, &text), XP_E_MOVIE_PROP_TYPE);
    EXPECT_EQ(properties.GetDouble(0, 2, &number), XP_E_MOVIE_PROP_MISSING);
    EXPECT_EQ(properties.GetDouble(0, 1, nullptr), XP_E_MOVIE_NO_OUTPUT);
    EXPECT_EQ(text, L"unchanged");
    EXPECT_EQ(number, 1.5);
}

} // namespace
