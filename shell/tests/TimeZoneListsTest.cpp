// The bias lists read from the machine hive's time-zone table, and the bias texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/XpRegistry.h"
#include "shell/CfApplication.h"
#include "shell/TimeZoneLists.h"
#include "shell/tests/support/AppTestFolder.h"

namespace
{

// Builds the registry's 44-byte TZI value: the bias at offset 0, the standard bias at 4, the
// daylight bias at 8, then two 16-byte dates. What isn't set stays zero.
std::vector<uint8_t> Tzi(int32_t bias, int32_t daylightBias)
{
    std::vector<uint8_t> bytes(44, 0);
    for (int i = 0; i < 4; ++i)
    {
        // The bytes are stored lowest first. Going through uint32_t keeps the shifts defined for
        // negative values: -540 becomes E4 FD FF FF.
        bytes[i] = uint8_t(uint32_t(bias) >> (8 * i));
        bytes[8 + i] = uint8_t(uint32_t(daylightBias) >> (8 * i));
    }
    return bytes;
}

class TimeZoneListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The private registry has to be in place before any key is opened, so that zones go there
        // and not into shared data.
        folder_.UseOwnRegistry();
        // The lists are static and would otherwise carry over from an earlier test.
        TimeZoneLists::Clear();
    }
    void TearDown() override
    {
        TimeZoneLists::Clear();
        XfDestroyApplication();
    }

    void AddZone(const wchar_t* name, const std::vector<uint8_t>& tzi)
    {
        XpString path = XpString(TimeZoneLists::kTimeZonesKey) + L"\\" + name;
        XpRegistry* key = XpRegistry::OpenKey(path, XP_REG_ROOT_MACHINE,
                                              XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->SetBinary(L"TZI", tzi.data(), uint32_t(tzi.size())), XP_S_OK);
        XpRegistry::Release(key);
    }

    AppTestFolder folder_;
};

TEST_F(TimeZoneListsTest, ListsHoldEachBiasOnceInDescendingOrder)
{
    AddZone(L"Tokyo Standard Time", Tzi(-540, 0));
    AddZone(L"Korea Standard Time", Tzi(-540, 0));
    AddZone(L"Eastern Standard Time", Tzi(300, -60));
    AddZone(L"GMT Standard Time", Tzi(0, -60));
    // Three bytes are too short for a TZI value. The entry adds nothing to the lists and doesn't
    // make loading fail.
    AddZone(L"Broken", {1, 2, 3});
    ASSERT_TRUE(TimeZoneLists::Load());
    // Tokyo and Korea share -540, which is listed once.
    EXPECT_EQ(TimeZoneLists::StandardBiasList(), (std::vector<int>{300, 0, -540}));
    // Each zone adds its bias and the sum with its daylight bias: 300 - 60 gives 240 and 0 - 60
    // gives -60. A daylight bias of 0 adds no second entry.
    EXPECT_EQ(TimeZoneLists::ZoneBiasList(), (std::vector<int>{300, 240, 0, -60, -540}));
}

TEST_F(TimeZoneListsTest, MissingTableLeavesTheListsEmpty)
{
    EXPECT_FALSE(TimeZoneLists::Load());
    EXPECT_TRUE(TimeZoneLists::StandardBiasList().empty());
    EXPECT_TRUE(TimeZoneLists::ZoneBiasList().empty());
}

TEST_F(TimeZoneListsTest, BiasTextsCarrySignHoursAndMinutes)
{
    XfSetApplication(new CfApplication());
    ASSERT_EQ(XfGetApplication()->LoadStrings(
                  {XpString(XpStringA(TRAILMARK_SOURCE_DIR "/resources/Strings.xml"))}),
              0);
    // A bias is the minutes added to local time to reach UTC, so the sign turns round in the text:
    // -540 reads +09:00, and 210, or 3 * 60 + 30, reads -03:30. Zero shows no offset.
    EXPECT_EQ(XpStringA(FormatUtcBias(-540)), XpStringA("UTC+09:00"));
    EXPECT_EQ(XpStringA(FormatUtcBias(0)), XpStringA("UTC"));
    EXPECT_EQ(XpStringA(FormatUtcBias(210)), XpStringA("UTC-03:30"));
}

TEST_F(TimeZoneListsTest, DefaultBiasComesFromTheSettingsWhenStored)
{
    XfSetApplication(new CfApplication());
    XpRegistry* key =
        XpRegistry::OpenKey(L"SOFTWARE/Vemo Corporation/Lumenade/Trailmark/Settings",
                            XP_REG_ROOT_USER, XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE);
    ASSERT_NE(key, nullptr);
    // The registry holds an unsigned value, so -60 is stored as 0xFFFFFFC4 and has to come back
    // signed.
    key->SetDword(L"DefaultBias", uint32_t(-60));
    key->SetDword(L"UseDaylightBias", 1);
    XpRegistry::Release(key);
    XfGetApplication()->SetRegistryKey(L"SOFTWARE/Vemo Corporation/Lumenade", L"Trailmark/2.1");
    EXPECT_EQ(ReadDefaultBias(), -60);
    EXPECT_TRUE(ReadUseDaylightBias());
}

} // namespace
