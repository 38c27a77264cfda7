#pragma once
#include "foundation/XpIniElement.h"

class XpIniInt : public XpIniElement
{
public:
    explicit XpIniInt(int64_t value = 0) : value_(value) {}
    int GetKind() const override { return XP_INI_INT; }
    XpError GetInt64(int64_t* out) const override;
    // The low 32 bits, also when the value does not fit (XP_E_VALUE_RANGE then).
    XpError GetInt(int32_t* out) const override;
    XpError SetInt64(int64_t value) override;

private:
    int64_t value_;
};
