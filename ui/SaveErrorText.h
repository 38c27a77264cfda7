#pragma once
// The message a failed save of a position shows, the same in the save progress and the
// detail dialog. The user must be able to tell three things apart: the program refused to
// write because the picture would not have kept what the camera wrote (the picture is as
// it was, and saving it again will not help), another program changed the file while it
// was being saved (its change stays; saving again may work), and a plain failure. Causes
// of a failure the user can act on have a text of their own, the rest the general one;
// each names the file where its text has room for it.
#include "foundation/XpError.h"
#include "foundation/XpString.h"

enum class SaveErrorKind
{
    Failed,
    KeptCameraData,   // refused: the camera's data could not be kept in place
    ChangedMeanwhile, // another program changed the file during the save
};

SaveErrorKind SaveErrorKindOf(XpError result);
XpString SaveErrorText(XpError result, const XpString& path);
