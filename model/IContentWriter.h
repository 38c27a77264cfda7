#pragma once
// The writing side of a content parser: puts the record's matched position and capture
// time into the file or its companion.

#include "foundation/XpError.h"
#include "foundation/XpString.h"

class IXpCommitGate;
struct ContentData;

class IContentWriter
{
public:
    virtual ~IContentWriter() = default;

    // target is empty when the source itself is written. Returns 0 or the failure's code;
    // a failure leaves the file (and its companion) as it was.
    virtual XpError WritePosition(const XpString& source, const XpString& target,
                                  bool toAnotherFile, ContentData* data) = 0;
    // The same as part of a save that holds the new file at its gate (XpCommitGate.h);
    // writers that replace no picture ignore the gate.
    virtual XpError WritePosition(const XpString& source, const XpString& target,
                                  bool toAnotherFile, ContentData* data, IXpCommitGate& gate)
    {
        (void)gate;
        return WritePosition(source, target, toAnotherFile, data);
    }
};
