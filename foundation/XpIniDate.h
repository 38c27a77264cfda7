#pragma once
#include "foundation/XpIniElement.h"

class XpIniDate : public XpIniElement
{
public:
    int GetKind() const override { return XP_INI_DATE; }
    XpError GetDate(XpDateTime* out) const override;
    // The day number and the valid flag together.
    XpError SetDate(const XpDateTime& value) override;

private:
    XpDateTime value_;
};
