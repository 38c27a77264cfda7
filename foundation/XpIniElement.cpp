/*
 * Supplies the refusing defaults for adding, inserting and memory chunks, the node factory and the
 * path splitter. A dict overrides AddElement, peels off path parts with SplitPath and, at the last
 * part, has CreateElement build the child it will own.
 */
#include "foundation/XpIniElement.h"

#include <new>

#include "foundation/XpIniArray.h"
#include "foundation/XpIniBool.h"
#include "foundation/XpIniDate.h"
#include "foundation/XpIniDict.h"
#include "foundation/XpIniInt.h"
#include "foundation/XpIniMemChunk.h"
#include "foundation/XpIniReal.h"
#include "foundation/XpIniString.h"

XpError XpIniElement::AddElement(const XpString& path, int kind, XpIniInit init)
{
    (void)path, (void)kind, (void)init;
    return XP_E_VALUE_NOT_SUPPORTED;
}

XpError XpIniElement::InsertAt(int index, int kind, XpIniInit init)
{
    (void)index, (void)kind, (void)init;
    return XP_E_VALUE_NOT_SUPPORTED;
}

XpError XpIniElement::GetMemChunk(XpAbstractFile& destination) const
{
    (void)destination;
    return XP_E_VALUE_NOT_SUPPORTED;
}

XpError XpIniElement::SetMemChunk(XpAbstractFile& source, uint64_t offset, uint64_t length)
{
    (void)source, (void)offset, (void)length;
    return XP_E_VALUE_NOT_SUPPORTED;
}

// Turns a kind code into a new node that the caller must own. For example, kind 1 with number 5
// gives an integer node holding 5, while a real node starts at 0.0 whatever init says.
XpError XpIniElement::CreateElement(int kind, XpIniElement** out, XpIniInit init)
{
    if (!out)
        return XP_E_GENERIC;
    *out = nullptr;
    XpIniElement* node = nullptr;
    switch (kind)
    {
    case XP_INI_BOOL:
        node = new (std::nothrow) XpIniBool(init.number != 0);
        break;
    case XP_INI_INT:
        node = new (std::nothrow) XpIniInt(init.number);
        break;
    case XP_INI_REAL:
        node = new (std::nothrow) XpIniReal();
        break;
    case XP_INI_STRING:
        node = new (std::nothrow) XpIniString(init.text);
        break;
    case XP_INI_MEMCHUNK:
        node = new (std::nothrow) XpIniMemChunk();
        break;
    case XP_INI_DATE:
        node = new (std::nothrow) XpIniDate();
        break;
    case XP_INI_ARRAY:
        node = new (std::nothrow) XpIniArray();
        break;
    case XP_INI_DICT:
        node = new (std::nothrow) XpIniDict();
        break;
    default:
        return XP_E_VALUE_KIND;
    }
    // The nothrow form of new gives null instead of throwing, so one check covers the node
    // allocation of every kind.
    if (!node)
        return XP_E_OUT_OF_MEMORY;
    *out = node;
    return XP_S_OK;
}

bool XpIniElement::SplitPath(const XpString& path, XpString* head, XpString* rest)
{
    // Only the first slash counts: "a/b/c" gives head "a" and rest "b/c", which the child splits
    // again.
    int slash = path.Find(L"/", 0);
    if (slash < 0)
    {
        *head = path;
        // rest is left untouched here, so callers may use it only after a true result.
        return false;
    }
    *head = path.Left(slash);
    // Mid gives the whole string for a start at the end, so "a/" is handled here.
    *rest = slash + 1 < path.GetLength() ? path.Mid(slash + 1, path.GetLength() - slash - 1)
                                         : XpString(L"");
    return true;
}
