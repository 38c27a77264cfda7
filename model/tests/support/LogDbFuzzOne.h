#pragma once
// One round of the log-database fuzz target (fuzz/logdb_fuzz.cpp and the replay test):
// reads each line of the bytes as a stored record, and requires every record that reads
// to be stored as a line that reads back to a record stored the same way.
#include <cstddef>
#include <cstdint>
#include <vector>

void LogDbFuzzOne(const uint8_t* data, size_t size);
std::vector<std::vector<uint8_t>> LogDbFuzzSeeds();
