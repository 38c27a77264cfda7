#pragma once

#include <cstdint>

#include "cartela/TimedGeoPosition.h"

// The description of one marker: given to IMarkerManager::CreateMarker, kept inside the
// marker and returned by IMarker::GetInfo.
struct MarkerCreateInfo
{
    // Written by CreateMarker: 1 << 16 | counter.
    int32_t id = 0;
    // The main program's status; 4 and -1 mean the picture has no position.
    int32_t status = 0;
    // 0 the file position is shown; bit 0 set when an assigned position exists; 2 after
    // the user moved the marker on the page.
    int32_t positionKind = 0;
    // The position stored in the picture file (invalid when none) and the capture time.
    TimedGeoPosition filePosition;
};
