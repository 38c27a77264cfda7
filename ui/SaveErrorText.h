#pragma once
// The message a failed save of a position shows, the same in the save progress and the
// detail dialog: causes the user can act on have a text of their own, the rest the
// general one; each names the file where its text has room for it.
#include "foundation/XpError.h"
#include "foundation/XpString.h"

XpString SaveErrorText(XpError result, const XpString& path);
