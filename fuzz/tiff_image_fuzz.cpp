// libFuzzer target for the TIFF picture reader. Built and run by scripts/fuzz.sh tiff_image;
// the same round runs in the unit tests over fixed mutations of its seeds.

#include <cstddef>
#include <cstdint>

#include "media/tests/support/ImageFuzzOne.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiffImageFuzzOne(data, size);
    return 0;
}
