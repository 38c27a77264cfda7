#pragma once
// Runs a piece of work in a child process whose address space may grow only so far, for
// tests that a reader does not allocate gigabytes for a few bytes of input. The address
// space counts what a reader asks for even where it never touches it (an untouched
// raster costs no resident memory, yet still fails where memory is short).

#include <cstdint>
#include <functional>

// True when `work` returned true in a child that could map at most `headroom` bytes more
// than it held when it started. An allocation beyond that fails in the child (or ends
// it, under the sanitizers), and the child's answer is then false.
bool RunsWithinAddressSpace(uint64_t headroom, const std::function<bool()>& work);
