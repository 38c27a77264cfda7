#pragma once
// The XML property-list form of an XpIniDict: "plist" holding one "dict", whose entries
// are "key" elements each followed by a value element ("true", "false", "integer",
// "real", "string", "data", "date", "array", "dict"). Dates are written with colons in
// the date part ("2008:05:12T13:45:07Z"), byte blocks as lower-case hexadecimal pairs,
// reals with the decimal separator of the current C locale.
//
// Outside documents (dropped contents lists, sidecars) are read defensively: no
// external entities, nesting limited, an entry that cannot be read is left out, and a
// key holding '/' (which would address another dict) is dropped.

#include "foundation/XpError.h"
#include "foundation/XpString.h"

class XpIniDict;

namespace XpIniXml
{

// Deepest nesting of dicts and arrays that a document may have.
constexpr int kMaxDepth = 256;

// Loads replace all entries of the dict. XP_E_PLIST_LOAD for XML that does not parse,
// XP_E_VALUE_OTHER for no document element, XP_E_PLIST_STRUCTURE for a document that is not a
// property list of this form; the file forms report the file's own open and read errors.
XpError LoadFile(XpIniDict& dict, const XpString& path);
XpError LoadText(XpIniDict& dict, const XpString& text);
XpError LoadBytes(XpIniDict& dict, const void* bytes, size_t size);

// Saving to a file replaces it atomically: a failure leaves the old file.
XpError SaveFile(XpIniDict& dict, const XpString& path);
XpError SaveText(XpIniDict& dict, XpString* text);

} // namespace XpIniXml
