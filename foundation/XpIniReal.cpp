/*
 * Copies a double in and out; a null destination gives XP_E_GENERIC.
 */
#include "foundation/XpIniReal.h"

XpError XpIniReal::GetReal(double* out) const
{
    if (!out)
        return XP_E_GENERIC;
    *out = value_;
    return XP_S_OK;
}

XpError XpIniReal::SetReal(double value)
{
    value_ = value;
    return XP_S_OK;
}
