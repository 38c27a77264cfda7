#pragma once
// A file an add did not list, with the reason, so that the user is told which file it was
// and why: one of the add result bits of CContentManager (no capture time, format not
// supported, not found, a folder, beyond the list's limit, no map marker).
#include <vector>

#include "foundation/XpString.h"

struct ContentAddRefusal
{
    // The reasons, with the values of their add result bits.
    enum Reason : int
    {
        kNoCaptureTime = 0x02,
        kNotSupported = 0x08,
        kNotFound = 0x20,
        kFolder = 0x40,
        kOverLimit = 0x100,
        // The map could not make this picture's marker, though it can make others.
        kNoMarker = 0x200,
    };

    XpString path;
    int reason = 0;
};

using ContentAddRefusals = std::vector<ContentAddRefusal>;
