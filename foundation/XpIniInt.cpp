/*
 * Holds a 64-bit integer and hands it out whole or narrowed to 32 bits.
 */
#include "foundation/XpIniInt.h"

#include <limits>

XpError XpIniInt::GetInt64(int64_t* out) const
{
    if (!out)
        return XP_E_GENERIC;
    *out = value_;
    return XP_S_OK;
}

XpError XpIniInt::GetInt(int32_t* out) const
{
    if (!out)
        return XP_E_GENERIC;
    *out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value_)));
    // The output is already written by now: 4294967297 stores 1 in *out and still returns
    // XP_E_VALUE_RANGE.
    bool fits = value_ >= std::numeric_limits<int32_t>::min() &&
                value_ <= std::numeric_limits<int32_t>::max();
    return fits ? XP_S_OK : XP_E_VALUE_RANGE;
}

XpError XpIniInt::SetInt64(int64_t value)
{
    value_ = value;
    return XP_S_OK;
}
