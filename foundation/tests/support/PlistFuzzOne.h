#pragma once
// One round of the property-list fuzz target (fuzz/plist_fuzz.cpp and the replay test):
// reads the bytes as a property list, saves what was read, and requires the saved text
// to read back and to save to the very same text.
#include <cstddef>
#include <cstdint>
#include <vector>

void PlistFuzzOne(const uint8_t* data, size_t size);
std::vector<std::vector<uint8_t>> PlistFuzzSeeds();
