// libFuzzer target for the registry-hive text reader and writer. Built and run by scripts/fuzz.sh
// hive; the same round runs in the unit tests over fixed mutations of its seeds.

#include <cstddef>
#include <cstdint>

#include "foundation/tests/support/HiveFuzzOne.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HiveFuzzOne(data, size);
    return 0;
}
