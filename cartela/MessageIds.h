#pragma once
// The thread messages the library posts to itself. The numbers are those the event
// thread has always answered to; code names them, never spells the number.

#include "foundation/XpMessageQueue.h"

namespace Cartela::Map
{

// A queued command for the event thread: the command in wParam.
inline constexpr unsigned int kMsgRunCommand = XP_WM_USER + 100;

} // namespace Cartela::Map
