#pragma once
// A panel's window placement as the 44-byte record the main window's "WindowPlacement"
// key holds: eleven little-endian int32 (length, flags, show command, minimised and
// maximised positions, normal rectangle left, top, right, bottom).

#include "foundation/XpString.h"

class XpRegistry;
class wxWindow;

class PanelPlacement
{
public:
    static constexpr unsigned kSize = 44;

    // False when the value is missing or not 44 bytes; the placement is applied only when
    // the stored rectangle has the window's size and lies at least partly on the screens.
    static bool Load(wxWindow* window, XpRegistry* key, const XpString& name);
    static void Save(wxWindow* window, XpRegistry* key, const XpString& name);
};
