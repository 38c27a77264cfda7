#pragma once
#include <memory>
#include <vector>

#include "foundation/XpIniElement.h"

// An ordered list of owned nodes; path parts name items by decimal index (text that is
// not a number counts as 0).
class XpIniArray : public XpIniElement
{
public:
    XpIniArray() = default;
    int GetKind() const override { return XP_INI_ARRAY; }
    int GetCount() const override { return static_cast<int>(items_.size()); }
    XpIniElement* GetElement(const XpString& path) override;
    XpIniElement* GetAt(int index) override;
    XpError RemoveElement(const XpString& path) override;
    XpError RemoveAt(int index) override;
    // Index -1 or the count appends; above the count gives XP_E_VALUE_MISSING.
    XpError AddElement(const XpString& path, int kind, XpIniInit init = {}) override;
    XpError InsertAt(int index, int kind, XpIniInit init = {}) override;

    static int IndexOf(const XpString& part);

private:
    std::vector<std::unique_ptr<XpIniElement>> items_;
};
