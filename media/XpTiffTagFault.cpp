/*
 * Puts the place and cause of a failed tag read, or the reason for a refused write, into one line
 * on stderr. XpReportTagFault gets its text from Describe, which takes the cause from WhatOf.
 */
#include "media/XpTiffTagFault.h"

#include <cstdio>

namespace
{

const char* WhatOf(XpTiffTagFaultKind kind, bool entry)
{
    switch (kind)
    {
    case XpTiffTagFaultKind::None:
        return "read whole";
    case XpTiffTagFaultKind::Outside:
        return entry ? "the entry or its value lies beyond the block's end"
                     : "the IFD lies beyond the block's end";
    case XpTiffTagFaultKind::UnknownType:
        return "the entry's type is unknown";
    case XpTiffTagFaultKind::Revisited:
        return "the IFD is reached a second time";
    case XpTiffTagFaultKind::Limit:
        return "the reader's bounds are reached";
    case XpTiffTagFaultKind::ReadFailure:
        return "a read error";
    }
    // Reached only by a value outside the enumeration.
    return "unknown fault";
}

} // namespace

// For IFD "IFD0/Exif", entry 3, tag 0x927C and kind Outside the result is "IFD0/Exif, entry 3 (tag
// 0x927C): the entry or its value lies beyond the block's end". The tag is left out unless an
// entry is given.
std::string XpTiffTagFault::Describe() const
{
    std::string text = ifd;
    if (entry != kNoEntry)
    {
        text += ", entry " + std::to_string(entry);
        if (tag != kNoTag)
        {
            char hex[32];
            std::snprintf(hex, sizeof hex, " (tag 0x%04X)", unsigned(tag));
            text += hex;
        }
    }
    return text + ": " + WhatOf(kind, entry != kNoEntry);
}

void XpReportTagFault(const XpString& path, const XpTiffTagFault& fault)
{
    if (fault.kind == XpTiffTagFaultKind::None)
        return;
    std::fprintf(stderr,
                 "trailmark: the tags of %s cannot be read whole, so it is not written: %s\n",
                 path.ToNarrow().GetString(), fault.Describe().c_str());
}

void XpReportWriteRefusal(const XpString& path, const std::string& reason)
{
    std::fprintf(stderr, "trailmark: %s is not written: %s\n", path.ToNarrow().GetString(),
                 reason.c_str());
}
