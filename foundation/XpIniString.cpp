/*
 * Replaces or copies out the node's text; a null destination gives XP_E_GENERIC.
 */
#include "foundation/XpIniString.h"

XpError XpIniString::GetString(XpString* out) const
{
    if (!out)
        return XP_E_GENERIC;
    *out = value_;
    return XP_S_OK;
}

XpError XpIniString::SetString(const wchar_t* text)
{
    value_ = text;
    return XP_S_OK;
}
