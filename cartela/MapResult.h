#pragma once

#include <cstdint>

namespace Cartela::Map
{

// Results of the library's interface operations, in the manner of COM: callers test for
// 0; 1 means a null argument or an id the manager does not hold.
inline constexpr int32_t kMapOk = 0;
inline constexpr int32_t kMapNotFound = 1;
inline constexpr int32_t kMapFail = static_cast<int32_t>(0x80004005u);
// Memory ran out while an object was being made (nothing was kept of it).
inline constexpr int32_t kMapOutOfMemory = static_cast<int32_t>(0x8007000Eu);
// Every id of the kind has been handed out in this run: ids never repeat, so nothing of
// the kind can be made again until the program starts anew.
inline constexpr int32_t kMapIdsUsedUp = static_cast<int32_t>(0x80070103u);

} // namespace Cartela::Map
