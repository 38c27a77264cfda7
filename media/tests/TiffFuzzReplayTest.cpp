// The fuzz target's round over seeds and deterministic mutations of them, so every test
// run (and every sanitizer run) exercises damaged blocks; the open-ended search is the
// libFuzzer program under fuzz/.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/tests/support/FuzzReplay.h"
#include "media/XpTiffTagDataBase.h"
#include "media/XpTiffTagManager.h"
#include "support/TiffFuzzOne.h"
#include "support/TiffTestData.h"

namespace
{

std::vector<std::vector<uint8_t>> Seeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (bool big : {false, true})
    {
        XpTiffTagManager manager;
        BuildCameraTree(manager, big);
        seeds.push_back(StoreTree(manager).bytes);
    }
    TiffBytes loop;
    loop.Header().U16(1).Entry(XP_TAG_SUB_IFDS, 4, 3, 26).U32(8).U32(8).U32(38).U32(8);
    loop.U16(0).U32(0);
    seeds.push_back(loop.Bytes());
    return seeds;
}

TEST(TiffFuzzReplay, SeedsAndMutationsKeepTheInvariants)
{
    fuzzreplay::Replay(Seeds(), 1500, 0x5EED5EED1234ull, TiffFuzzOne);
    SUCCEED(); // any broken invariant or memory error aborts the program
}

} // namespace
