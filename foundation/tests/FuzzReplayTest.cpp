// The hive and property-list fuzz rounds over their seeds and fixed mutations, so every
// test run (and every sanitizer run) feeds damaged settings and lists to the readers.

#include <gtest/gtest.h>

#include "foundation/XpIniDict.h"
#include "foundation/XpIniXml.h"
#include "foundation/XpRegistryHive.h"
#include "foundation/tests/support/FuzzReplay.h"
#include "foundation/tests/support/HiveFuzzOne.h"
#include "foundation/tests/support/PlistFuzzOne.h"

TEST(FuzzReplay, HiveTextsReadAndSaveStably)
{
    // The first seed is a whole hive, so its mutations reach every kind of line.
    XpRegistryHive::Key root;
    const std::vector<uint8_t> whole = HiveFuzzSeeds().front();
    EXPECT_TRUE(XpRegistryHive::Parse(
        std::string_view(reinterpret_cast<const char*>(whole.data()), whole.size()), root));
    fuzzreplay::Replay(HiveFuzzSeeds(), 40000, 0x4856ull, HiveFuzzOne);
    SUCCEED(); // a broken invariant or a memory error aborts the program
}

TEST(FuzzReplay, PropertyListsReadAndSaveStably)
{
    for (const std::vector<uint8_t>& seed : PlistFuzzSeeds())
    {
        XpIniDict dict;
        EXPECT_EQ(XpIniXml::LoadBytes(dict, seed.data(), seed.size()), XP_S_OK);
    }
    fuzzreplay::Replay(PlistFuzzSeeds(), 15000, 0x504Cull, PlistFuzzOne);
    SUCCEED();
}
