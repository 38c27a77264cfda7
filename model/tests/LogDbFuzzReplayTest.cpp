// The log-database fuzz round over its seed and fixed mutations, so every test run (and
// every sanitizer run) feeds damaged stored lines to the reader.

#include <gtest/gtest.h>

#include "foundation/tests/support/FuzzReplay.h"
#include "model/tests/support/LogDbFuzzOne.h"

TEST(LogDbFuzzReplay, StoredLinesReadAndStoreStably)
{
    fuzzreplay::Replay(LogDbFuzzSeeds(), 20000, 0x4C44ull, LogDbFuzzOne);
    SUCCEED(); // a broken invariant or a memory error aborts the program
}
