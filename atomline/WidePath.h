#pragma once
// Wide paths to file-system names. Bytes that were not valid UTF-8 arrive as U+DC80 + byte
// and go back out as that byte, so every Linux file name round-trips.

#include <string>

namespace atomline
{

// False when the path holds a character no file name can carry.
bool WidePathToNarrow(const wchar_t* path, std::string& out);

} // namespace atomline
