/*
 * A tree node for one truth value; its SetBool is not part of the XpIniElement interface.
 */
#pragma once
#include "foundation/XpIniElement.h"

class XpIniBool : public XpIniElement
{
public:
    explicit XpIniBool(bool value = false) : value_(value) {}
    int GetKind() const override { return XP_INI_BOOL; }
    XpError GetBool(bool* out) const override;
    virtual XpError SetBool(int value);

private:
    bool value_;
};
