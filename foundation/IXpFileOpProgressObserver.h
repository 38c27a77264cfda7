#pragma once
// What a caller of a copy, move or delete with progress derives from: the operation
// keeps the item's paths, its percentage and the item counts here, and asks OnProgress
// whether to go on. A copy or move starts with the cancel flag cleared, so an answer
// left over from an earlier item never cancels (or undoes) a later one.

#include <cstdint>

#include "foundation/XpString.h"

class IXpFileOpProgressObserver
{
public:
    IXpFileOpProgressObserver() = default;
    virtual ~IXpFileOpProgressObserver() = default;

    // percent of the current item, 0 to 100; true asks to cancel.
    virtual bool OnProgress(double percent) = 0;

    XpString sourcePath;
    XpString destinationPath;
    double percent = 0.0;
    uint64_t completedItems = 0;
    uint64_t totalItems = 0;
    // The last answer of OnProgress during a copy or move.
    int cancelFlag = 0;
};
