#pragma once
// The thread messages the model posts to its handler threads. The numbers are those the
// handlers have always answered to; code names them, never spells the number.

#include "foundation/XpMessageQueue.h"

// A queued command for a handler thread: the command in wParam, the pool flag in lParam.
inline constexpr unsigned int kMsgRunCommand = XP_WM_USER + 100;
