// libFuzzer target for the log database's line reader and writer. Built and run by scripts/fuzz.sh
// logdb; the same round runs in the unit tests over fixed mutations of its seeds.

#include <cstddef>
#include <cstdint>

#include "model/tests/support/LogDbFuzzOne.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogDbFuzzOne(data, size);
    return 0;
}
