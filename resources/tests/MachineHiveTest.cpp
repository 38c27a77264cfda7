// The machine hive that the build writes into the program folder, read the way the
// program reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "foundation/XpRegistry.h"

namespace
{

// Mirrors the bytes that TziBytes writes. Each date is eight 16-bit fields in the order year,
// month, weekday, day, hour, minute, second, millisecond, so index 1 is the month, 3 the
// occurrence in the month and 4 the hour.
struct Tzi
{
    int32_t bias, standardBias, daylightBias;
    uint16_t standardDate[8], daylightDate[8];
};
// Three biases of 4 bytes and two dates of 16 make 44; padding would shift the fields, as the
// value is read straight into the struct.
static_assert(sizeof(Tzi) == 44);

class MachineHiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("TRAILMARK_REG_MACHINE", (std::string(TRAILMARK_BIN_DIR) + "/machine.reg").c_str(),
               1);
    }

    // Takes the zone's key name, with " - " for the slash and a space for the underscore. A
    // missing key or a value of another length gives false.
    static bool ReadZone(const wchar_t* name, Tzi& tzi)
    {
        XpString path(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\");
        path += name;
        XpRegistry* key = XpRegistry::OpenKey(path, XP_REG_ROOT_MACHINE, 1);
        if (!key)
            return false;
        // Callers reuse one struct, so this keeps the previous zone's numbers from showing
        // through.
        std::memset(&tzi, 0, sizeof tzi);
        uint32_t size = sizeof tzi;
        bool ok = key->GetBinary(XpString(L"TZI"), &tzi, &size) && size == sizeof tzi;
        XpRegistry::Release(key);
        return ok;
    }
};

TEST_F(MachineHiveTest, CarriesTheProgramVersion)
{
    XpRegistry* key = XpRegistry::OpenKey(XpString(L"SOFTWARE/Vemo Corporation/Lumenade/Trailmark"),
                                          XP_REG_ROOT_MACHINE, 1);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetString(XpString(L"CurrentVersion"), XpString()), XpString(L"2.1"));
    XpRegistry::Release(key);
}

// There is no update server: the address is there, and empty, which switches updates off.
TEST_F(MachineHiveTest, CarriesAnEmptyUpdateAddress)
{
    XpRegistry* key = XpRegistry::OpenKey(
        XpString(L"SOFTWARE/Vemo Corporation/Lumenade/Trailmark/2.1"), XP_REG_ROOT_MACHINE, 1);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->HasValue(XpString(L"URL_UPDATE")));
    // The fallback differs from the expected text, so an absent value cannot pass as an empty one.
    EXPECT_EQ(key->GetString(XpString(L"URL_UPDATE"), XpString(L"missing")), XpString());
    XpRegistry::Release(key);
}

TEST_F(MachineHiveTest, TimeZonesCarryBiasesAndSwitchRules)
{
    Tzi tzi{};
    ASSERT_TRUE(ReadZone(L"UTC", tzi));
    EXPECT_EQ(tzi.bias, 0);
    EXPECT_EQ(tzi.daylightBias, 0);

    ASSERT_TRUE(ReadZone(L"Asia - Tokyo", tzi));
    // Nine hours ahead of UTC is 32400 seconds, which the writer turns into -32400 / 60.
    EXPECT_EQ(tzi.bias, -540) << "UTC = local + bias";
    EXPECT_EQ(tzi.daylightBias, 0);
    EXPECT_EQ(tzi.daylightDate[1], 0) << "no daylight time, no switch";

    ASSERT_TRUE(ReadZone(L"Europe - Berlin", tzi));
    EXPECT_EQ(tzi.bias, -60);
    // Daylight time is 7200 seconds ahead and standard time 3600; the difference of 3600 becomes
    // -60 minutes.
    EXPECT_EQ(tzi.daylightBias, -60);
    // Daylight time from the last Sunday of March at 02:00, standard time from the last
    // Sunday of October at 03:00.
    EXPECT_EQ(tzi.daylightDate[1], 3);
    EXPECT_EQ(tzi.daylightDate[2], 0);
    EXPECT_EQ(tzi.daylightDate[3], 5);
    EXPECT_EQ(tzi.daylightDate[4], 2);
    EXPECT_EQ(tzi.standardDate[1], 10);
    EXPECT_EQ(tzi.standardDate[3], 5);
    // The hour is the wall clock just before the switch, still in daylight time: 01:00 UTC plus
    // two hours.
    EXPECT_EQ(tzi.standardDate[4], 3);

    ASSERT_TRUE(ReadZone(L"America - New York", tzi));
    EXPECT_EQ(tzi.bias, 300);
    EXPECT_EQ(tzi.daylightDate[1], 3);
    // A second Sunday falls on day 8 to 14, and (day - 1) / 7 + 1 gives 2 for all of these.
    EXPECT_EQ(tzi.daylightDate[3], 2) << "second Sunday of March";
}

TEST_F(MachineHiveTest, ListsEveryZoneOfTheTzDatabase)
{
    XpRegistry* zones =
        XpRegistry::OpenKey(XpString(L"SOFTWARE/Microsoft/Windows NT/CurrentVersion/Time Zones"),
                            XP_REG_ROOT_MACHINE, 1);
    ASSERT_NE(zones, nullptr);
    std::vector<XpString> names = zones->EnumSubKeys();
    // A loose lower bound, since the number of zones depends on the tz database of the building
    // system.
    EXPECT_GT(names.size(), 250u);
    std::set<int32_t> biases;
    for (const XpString& name : names)
    {
        Tzi tzi{};
        ASSERT_TRUE(ReadZone(name.GetString(), tzi));
        biases.insert(tzi.bias);
    }
    // 5 h 30 min ahead is 330 minutes, negated because UTC = local + bias.
    EXPECT_TRUE(biases.count(-330)) << "India's half hour";
    EXPECT_TRUE(biases.count(-345)) << "Nepal's quarter hour";
    XpRegistry::Release(zones);
}

} // namespace
