#pragma once
// One round of the tag-parser fuzz target, shared by the libFuzzer program under fuzz/
// and the deterministic replay test: loads the bytes as a TIFF block in every load mode,
// walks and stores what was read, and edits a copy in place. Aborts when an invariant
// breaks (stored size, store-load-store identity, in-place edits changing the length).

#include <cstddef>
#include <cstdint>

void TiffFuzzOne(const uint8_t* data, size_t size);
