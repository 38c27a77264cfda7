#pragma once
// One round of the registry-hive fuzz target (fuzz/hive_fuzz.cpp and the replay test):
// reads the bytes as a hive text, saves what was read and requires the saved text to
// read back whole and to save to the very same text.
#include <cstddef>
#include <cstdint>
#include <vector>

void HiveFuzzOne(const uint8_t* data, size_t size);
std::vector<std::vector<uint8_t>> HiveFuzzSeeds();
