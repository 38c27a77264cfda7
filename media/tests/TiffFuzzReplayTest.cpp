// The fuzz target's round over seeds and deterministic mutations of them, so every test
// run (and every sanitizer run) exercises damaged blocks; the open-ended search is the
// libFuzzer program under fuzz/.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/XpTiffTagDataBase.h"
#include "media/XpTiffTagManager.h"
#include "support/TiffFuzzOne.h"
#include "support/TiffTestData.h"

namespace {

// xorshift64: the same mutations on every run.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t Below(size_t bound) { return bound ? size_t(Next() % bound) : 0; }

private:
    uint64_t state;
};

void Mutate(std::vector<uint8_t>& bytes, Random& random) {
    static const uint8_t interesting[] = {0, 1, 2, 7, 8, 12, 13, 0x7F, 0x80, 0xFE, 0xFF};
    const int changes = 1 + int(random.Below(4));
    for (int i = 0; i < changes && !bytes.empty(); ++i) {
        const size_t at = random.Below(bytes.size());
        switch (random.Below(5)) {
        case 0: bytes[at] ^= uint8_t(1u << random.Below(8)); break;
        case 1: bytes[at] = interesting[random.Below(sizeof interesting)]; break;
        case 2: bytes[at] = uint8_t(random.Next()); break;
        case 3:  // an offset to somewhere inside the block
            if (at + 4 <= bytes.size()) {
                const uint32_t offset = uint32_t(random.Below(bytes.size()));
                for (int b = 0; b < 4; ++b)
                    bytes[at + b] = uint8_t(offset >> (8 * b));
            }
            break;
        case 4: bytes.resize(at); break;
        }
    }
}

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (bool big : {false, true}) {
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

TEST(TiffFuzzReplay, SeedsAndMutationsKeepTheInvariants) {
    Random random(0x5EED5EED1234ull);
    for (const std::vector<uint8_t>& seed : Seeds()) {
        TiffFuzzOne(seed.data(), seed.size());
        for (int round = 0; round < 1500; ++round) {
            std::vector<uint8_t> bytes = seed;
            Mutate(bytes, random);
            TiffFuzzOne(bytes.data(), bytes.size());
        }
    }
    SUCCEED();  // any broken invariant or memory error aborts the program
}

}  // namespace
