/*
 * A tree node for one double, which starts at 0.0 until SetReal is called.
 */
#pragma once
#include "foundation/XpIniElement.h"

class XpIniReal : public XpIniElement
{
public:
    int GetKind() const override { return XP_INI_REAL; }
    XpError GetReal(double* out) const override;
    XpError SetReal(double value) override;

private:
    double value_ = 0.0;
};
