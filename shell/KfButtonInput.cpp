#include "shell/KfButtonInput.h"

#include <wx/defs.h>

bool KfButtonInput::Move(bool inside)
{
    bool changed = push_.Move(inside);
    if (inside != hover_)
    {
        hover_ = inside;
        changed = true;
    }
    return changed;
}

bool KfButtonInput::KeyDown(int keyCode)
{
    if (keyCode != WXK_SPACE)
        return false;
    keyPushed_ = true;
    return true;
}

bool KfButtonInput::KeyUp(int keyCode)
{
    if (keyCode != WXK_SPACE || !keyPushed_)
        return false;
    keyPushed_ = false;
    return true;
}
