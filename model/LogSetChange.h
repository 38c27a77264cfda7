#pragma once

#include <cstdint>
#include <vector>

// What changed in the set of logs. The i-th position belongs to the i-th id.
struct LogSetChange
{
    enum Kind : int32_t
    {
        kNone = 0,
        kAdded = 1,
        kRemoving = 2,
        kRemovedSomeLeft = 3,
        kRemovedNowEmpty = 4,
        kMergeBegins = 5,
        kMergeEnded = 6,
        kDatabaseLoaded = 7,
    };
    // Written by each database load and kept until the next one.
    enum LoadFlags : int32_t
    {
        kDatabaseEmpty = 0x01,
        kStoredFileMissing = 0x02,
    };

    // Starts a new change; the load flags belong to the last load and stay.
    void Clear()
    {
        kind = kNone;
        ids.clear();
        positions.clear();
    }

    int32_t kind = kNone;
    std::vector<int32_t> ids;
    std::vector<int32_t> positions;
    int32_t loadFlags = 0;
};
