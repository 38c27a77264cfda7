#pragma once
// Window message numbers, as the windows' handlers know them (WM_USER + n, WM_APP + n),
// and the messages the shell's own controls send. Every layer keeps its messages in one
// such header (ui/MessageIds.h, app/MessageIds.h); call sites name a message, never
// spell its number. The numbers are fixed: peers and handlers agree on them.

#include "foundation/XpMessageQueue.h"

// The foundation's message bases, typed as the windows' handlers take them.
constexpr int kWmUser = static_cast<int>(XP_WM_USER);
constexpr int kWmApp = static_cast<int>(XP_WM_APP);

// CIconButton to its parent on a press: wParam the control id, lParam 1 when the button
// is now on (and hot), 0 when it is off.
constexpr int kMsgIconButtonToggled = kWmApp + 26;
// CSpliterWnd to its parent on release: lParam the movement in pixels (negative upwards).
constexpr int kMsgSplitterMoved = kWmApp + 43;
// CLayerWindow to its parent whenever it shows (lParam 1) or hides (lParam 0).
constexpr int kMsgLayerShown = kWmApp + 50;
