/*
 * Stores one truth value; a null destination in the getter gives XP_E_GENERIC.
 */
#include "foundation/XpIniBool.h"

XpError XpIniBool::GetBool(bool* out) const
{
    if (!out)
        return XP_E_GENERIC;
    *out = value_;
    return XP_S_OK;
}

XpError XpIniBool::SetBool(int value)
{
    value_ = value != 0;
    return XP_S_OK;
}
