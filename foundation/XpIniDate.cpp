/*
 * Copies a whole date in and out; a null destination gives XP_E_GENERIC.
 */
#include "foundation/XpIniDate.h"

XpError XpIniDate::GetDate(XpDateTime* out) const
{
    if (!out)
        return XP_E_GENERIC;
    *out = value_;
    return XP_S_OK;
}

XpError XpIniDate::SetDate(const XpDateTime& value)
{
    value_ = value;
    return XP_S_OK;
}
