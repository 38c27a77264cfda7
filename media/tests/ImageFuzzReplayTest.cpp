// The GIF and TIFF reader fuzz rounds over their seeds and fixed mutations, so every
// test run (and every sanitizer run) feeds damaged pictures to the readers.

#include <gtest/gtest.h>

#include <memory>

#include "foundation/XpMemoryFile.h"
#include "foundation/tests/support/FuzzReplay.h"
#include "media/XpImageIoGIF.h"
#include "media/XpImageIoTiff.h"
#include "media/tests/support/ImageFuzzOne.h"

namespace
{

// Mutations of seeds that do not decode would test nothing but the first check.
template <class Reader> void ExpectSeedsDecode(const std::vector<std::vector<uint8_t>>& seeds)
{
    for (const std::vector<uint8_t>& seed : seeds)
    {
        std::vector<char> copy(seed.begin(), seed.end());
        XpMemoryFile file(copy.data(), copy.size(), false);
        Reader reader;
        std::unique_ptr<XpPixmap24NoHandle> pixmap(
            reader.LoadImageFromFile(file, 0, 1, nullptr, false, false, nullptr));
        EXPECT_TRUE(pixmap) << std::hex << reader.GetLastError();
    }
}

} // namespace

TEST(ImageFuzzReplay, DamagedGifsDecodeOrFailCleanly)
{
    ExpectSeedsDecode<XpImageIoGIF>(GifFuzzSeeds());
    // Most of the time goes to painting and fitting the large canvases that mutated
    // screen and frame sizes declare: the reader's own work on hostile sizes.
    fuzzreplay::Replay(GifFuzzSeeds(), 10000, 0x4749ull, GifFuzzOne);
    SUCCEED(); // a broken invariant or a memory error aborts the program
}

TEST(ImageFuzzReplay, DamagedTiffsDecodeOrFailCleanly)
{
    ExpectSeedsDecode<XpImageIoTiff>(TiffImageFuzzSeeds());
    fuzzreplay::Replay(TiffImageFuzzSeeds(), 10000, 0x5449ull, TiffImageFuzzOne);
    SUCCEED();
}
