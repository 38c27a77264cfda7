// libFuzzer target for the TIFF/EXIF tag parser, the writer and the in-place editors.
// Built and run by scripts/fuzz-tags.sh; the same round runs in the unit tests over
// fixed mutations (media/tests/TiffFuzzReplayTest.cpp).

#include <cstddef>
#include <cstdint>

#include "support/TiffFuzzOne.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiffFuzzOne(data, size);
    return 0;
}
