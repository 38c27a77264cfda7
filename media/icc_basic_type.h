#pragma once
// Number types of ICC profiles, each read big-endian from a file at its first byte.

#include <cstdint>

#include "media/icc_tools.h"

class icc_basic_type : public icc_tools
{
public:
    [[nodiscard]] virtual XpError Read(XpAbstractFile& file) = 0;
};

// Signed fixed-point with 16 fraction bits, held raw.
class s15Fixed16Number : public icc_basic_type
{
public:
    s15Fixed16Number() = default;
    explicit s15Fixed16Number(int32_t raw) : value(raw) {}
    // floor(v) in the upper 16 bits, the fraction times 65536 (floored) below; v >= 0.
    static s15Fixed16Number FromReal(double v);
    XpError Read(XpAbstractFile& file) override;
    int32_t value = 0;
};

class XYZNumber : public icc_basic_type
{
public:
    XpError Read(XpAbstractFile& file) override;
    s15Fixed16Number X, Y, Z;
};

class dateTimeNumber : public icc_basic_type
{
public:
    XpError Read(XpAbstractFile& file) override;
    uint16_t year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
};
