/*
 * Decodes the ICC number types field by field through the big-endian helpers of icc_tools. The
 * composite types stop at the first failing field and return its error, so the fields before it
 * are already overwritten.
 */
#include "media/icc_basic_type.h"

#include <cmath>

s15Fixed16Number s15Fixed16Number::FromReal(double v)
{
    // 2.2 gives whole 2 and fraction floor(0.2 * 65536) = 13107 = 0x3333, packed as 0x00023333.
    const double whole = std::floor(v);
    const auto fraction = static_cast<uint32_t>(std::floor((v - whole) * 65536.0));
    return s15Fixed16Number(
        static_cast<int32_t>(static_cast<uint32_t>(whole) << 16 | (fraction & 0xFFFF)));
}

XpError s15Fixed16Number::Read(XpAbstractFile& file)
{
    uint32_t raw = 0;
    XpError error = ReadU32(file, &raw);
    value = static_cast<int32_t>(raw);
    return error;
}

XpError XYZNumber::Read(XpAbstractFile& file)
{
    for (s15Fixed16Number* n : {&X, &Y, &Z})
    {
        if (int error = n->Read(file); error != XP_S_OK)
            return error;
    }
    return XP_S_OK;
}

XpError dateTimeNumber::Read(XpAbstractFile& file)
{
    for (uint16_t* field : {&year, &month, &day, &hours, &minutes, &seconds})
    {
        if (XpError error = ReadU16(file, field); error != XP_S_OK)
            return error;
    }
    return XP_S_OK;
}
