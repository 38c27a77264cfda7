// libFuzzer target for the property-list reader and writer. Built and run by scripts/fuzz.sh plist;
// the same round runs in the unit tests over fixed mutations of its seeds.

#include <cstddef>
#include <cstdint>

#include "foundation/tests/support/PlistFuzzOne.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlistFuzzOne(data, size);
    return 0;
}
