#pragma once
// Files for the tests: the committed fixtures, and fresh files in a temporary folder.

#include <cstdint>
#include <string>
#include <vector>

namespace atomline::test
{

std::string FixturePath(const std::string& name);
std::vector<uint8_t> ReadAll(const std::string& path);
// Writes bytes to a new file in the test's temporary folder and returns its path.
std::string WriteTemp(const std::vector<uint8_t>& bytes, const std::string& name = "movie.mp4");
// Removes a file made by WriteTemp with its folder (all of them go at exit anyway).
void RemoveTemp(const std::string& path);
std::wstring Wide(const std::string& path);
// Position of the first occurrence of a four-character code, or npos.
size_t FindCode(const std::vector<uint8_t>& bytes, const char* code, size_t from = 0);
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at);
int OpenDescriptorCount();

} // namespace atomline::test
