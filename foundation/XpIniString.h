/*
 * A tree node for one text; the constructor takes the initial text, so the factory creates and
 * fills it in one step.
 */
#pragma once
#include "foundation/XpIniElement.h"

class XpIniString : public XpIniElement
{
public:
    // A null text gives an empty string.
    explicit XpIniString(const wchar_t* text = nullptr) : value_(text) {}
    int GetKind() const override { return XP_INI_STRING; }
    XpError GetString(XpString* out) const override;
    XpError SetString(const wchar_t* text) override;

private:
    XpString value_;
};
