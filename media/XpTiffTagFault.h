#pragma once
// Where reading a tag tree stopped short: the first place that could not be read, kept
// beside the tree's "incomplete" mark so that the diagnostic output can name the IFD and
// the entry to look at, and can tell a file that could not be read from a broken block.

#include <cstdint>
#include <string>

#include "foundation/XpString.h"

enum class XpTiffTagFaultKind
{
    None,        // the tree was read whole
    Outside,     // an IFD, an entry or a value lies (partly) beyond the block's end
    UnknownType, // an entry's type is none the reader knows, so its size is unknown
    Revisited,   // an IFD is reached a second time (a loop, or offsets that share an IFD)
    Limit,       // nesting, the number of IFDs or the bytes of values pass the reader's bounds
    ReadFailure, // the file could not be read there (an I/O error)
};

struct XpTiffTagFault
{
    static constexpr int kNoEntry = -1;
    static constexpr int kNoTag = -1;

    XpTiffTagFaultKind kind = XpTiffTagFaultKind::None;
    // The IFD by the way to it: "IFD0", "IFD1", "IFD0/Exif", "IFD0/Exif/MakerNote",
    // "IFD0/SubIFD[1]" (the second offset of a list).
    std::string ifd;
    // The entry's index in its IFD (0 for the first), or kNoEntry when the IFD itself is
    // at fault; the entry's tag when its head could be read.
    int entry = kNoEntry;
    int tag = kNoTag;

    // One clause for the diagnostic output, e.g.
    // "IFD0/Exif, entry 3 (tag 0x927C): the value lies beyond the block's end".
    std::string Describe() const;
};

// A write that refuses a tree it could not read whole names the place on the diagnostic
// output ("trailmark: ..."), since the message the user sees only names the file. Says
// nothing for a fault of kind None.
void XpReportTagFault(const XpString& path, const XpTiffTagFault& fault);

// A write refused to keep the camera's data whole names its reason on the diagnostic
// output the same way ("trailmark: PATH is not written: REASON").
void XpReportWriteRefusal(const XpString& path, const std::string& reason);
