/*
 * Resolves paths into an array whose elements may hold further elements. SplitPath takes off the
 * first part, which names an index here; if more follows, the child at that index handles the
 * rest, otherwise the operation applies to this array. A missing child on the way ends the call
 * and is never created.
 */
#include "foundation/XpIniArray.h"

#include <climits>
#include <cwchar>

// The index a path part names: leading blanks, an optional sign and digits, as the
// wide atoi family reads them; anything else counts as 0.
int XpIniArray::IndexOf(const XpString& part)
{
    // "12abc" gives 12. Clamping keeps a huge number out of range, where a bare cast could wrap it
    // onto a valid index.
    long value = wcstol(part.GetString(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

XpIniElement* XpIniArray::GetElement(const XpString& path)
{
    XpString head, rest;
    if (SplitPath(path, &head, &rest))
    {
        XpIniElement* child = GetAt(IndexOf(head));
        return child ? child->GetElement(rest) : nullptr;
    }
    return GetAt(IndexOf(head));
}

// The array keeps ownership, so the pointer is good only until that element is removed.
XpIniElement* XpIniArray::GetAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

XpError XpIniArray::RemoveElement(const XpString& path)
{
    XpString head, rest;
    if (SplitPath(path, &head, &rest))
    {
        XpIniElement* child = GetAt(IndexOf(head));
        return child ? child->RemoveElement(rest) : XP_E_VALUE_MISSING;
    }
    return RemoveAt(IndexOf(head));
}

XpError XpIniArray::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return XP_E_VALUE_MISSING;
    // Later elements move down by one, so indexes taken before this call may be stale.
    items_.erase(items_.begin() + index);
    return XP_S_OK;
}

XpError XpIniArray::AddElement(const XpString& path, int kind, XpIniInit init)
{
    XpString head, rest;
    if (SplitPath(path, &head, &rest))
    {
        XpIniElement* child = GetAt(IndexOf(head));
        return child ? child->AddElement(rest, kind, init) : XP_E_VALUE_MISSING;
    }
    return InsertAt(IndexOf(head), kind, init);
}

XpError XpIniArray::InsertAt(int index, int kind, XpIniInit init)
{
    // -1 appends, as does the count itself: with 3 elements, -1 and 0 to 3 are accepted.
    if (index == -1)
        index = GetCount();
    if (index < 0 || index > GetCount())
        return XP_E_VALUE_MISSING;
    XpIniElement* node = nullptr;
    XpError err = CreateElement(kind, &node, init);
    if (err != XP_S_OK)
        return err;
    // Owned before the insertion, so the new element is freed if growing the list runs out of
    // memory.
    std::unique_ptr<XpIniElement> owned(node);
    try
    {
        items_.insert(items_.begin() + index, std::move(owned));
    }
    catch (const std::bad_alloc&)
    {
        return XP_E_OUT_OF_MEMORY;
    }
    return XP_S_OK;
}
